// Opening the chosen entries through the host.
//
// The marked entries of the current menu, or else the chosen one, are taken
// back out of the menu text, their date macros expanded, a path that ends in
// a backslash widened to "*.*" and a wildcard path expanded into names by the
// host; the host then opens every file with the entry's open mode.

#ifndef KOB_MENU_OPEN_ENTRIES_H_
#define KOB_MENU_OPEN_ENTRIES_H_

#include <stdint.h>

#include "base/work_buffers.h"
#include "menu/marks.h"
#include "menu/menu_text.h"

// Opens every entry marked in marks' row `drive`, in item order, and clears
// its mark; or, when none is marked, the entry at position (counted from 1).
// A position outside the items opens nothing. Afterwards MarkCount is 0.
// REQUIRES: drive is the current drive, whose menu text menu holds.
void open_chosen_entries(int16_t position, const MenuText* menu, MarkState* marks, int16_t drive,
                         WorkBuffers* work);

// Copies the exact path of the item at position n (counted from 1) of the menu
// text into dst (kEntryPathSize bytes). The path is empty when there is no
// such item.
void copy_item_path(const MenuText* menu, int16_t n, char* dst);

#endif  // KOB_MENU_OPEN_ENTRIES_H_
