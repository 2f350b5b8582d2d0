// The menu dispatcher: one showing of the menu and the reaction to it.

#ifndef KOB_MENU_DISPATCH_MENU_H_
#define KOB_MENU_DISPATCH_MENU_H_

#include <stdint.h>

// The host's menu results.
inline constexpr int16_t kMenuChosen = 0;   // cursor: the chosen position
inline constexpr int16_t kMenuDrive = 1;    // cursor: 1 previous, 2 next drive
inline constexpr int16_t kMenuToggled = 2;  // cursor: the toggled item
inline constexpr int16_t kMenuLeft = -1;

// Shows the menu text in MenuBuffer through the host, starting at the current
// drive's stored cursor, and acts on the answer. state is the loop state the
// text was made for (kLoopBuild or kLoopShowAgain). Returns the next loop
// state: kLoopBuild, kLoopShowAgain or kLoopEnd.
int16_t dispatch_menu(int16_t state);

#endif  // KOB_MENU_DISPATCH_MENU_H_
