// The menu dispatcher: one showing of the menu and the reaction to it.
//
// The dispatcher owns the marks (menu/marks.h): it toggles them, stores where
// a drive's cursor starts after a toggle, and clears a drive's marks when the
// person steps to another drive, which is the one write it makes to the DriveState.

#ifndef KOB_MENU_DISPATCH_MENU_H_
#define KOB_MENU_DISPATCH_MENU_H_

#include <stdint.h>

#include "base/drives.h"
#include "base/loop_state.h"
#include "base/work_buffers.h"
#include "menu/marks.h"
#include "menu/menu_text.h"

// Shows the menu text in menu->MenuBuffer through the host, starting at the
// current drive's stored cursor, and acts on the answer. state is the loop
// state the text was made for (kLoopBuild or kLoopShowAgain). A choice opens
// the chosen entries (menu/open_entries.h) through work; a toggle changes a
// mark and that drive's cursor; a drive step changes drives->CurrentDrive.
// Returns the next loop state: kLoopBuild, kLoopShowAgain or kLoopEnd.
int16_t dispatch_menu(int16_t state, const MenuText* menu, MarkState* marks, DriveState* drives,
                      WorkBuffers* work);

#endif  // KOB_MENU_DISPATCH_MENU_H_
