// The menu dispatcher: one showing of the menu and the reaction to it.

#ifndef KOB_MENU_DISPATCH_MENU_H_
#define KOB_MENU_DISPATCH_MENU_H_

#include <stdint.h>

#include "base/loop_state.h"
#include "protocol/host_protocol.h"

// Shows the menu text in MenuBuffer through the host, starting at the current
// drive's stored cursor, and acts on the answer. state is the loop state the
// text was made for (kLoopBuild or kLoopShowAgain). Returns the next loop
// state: kLoopBuild, kLoopShowAgain or kLoopEnd.
int16_t dispatch_menu(int16_t state);

#endif  // KOB_MENU_DISPATCH_MENU_H_
