// Opening the chosen entries through the host.
//
// The marked entries of the current menu, or else the chosen one, are taken
// back out of the menu text, their date macros expanded, a path that ends in
// a backslash widened to "*.*" and a wildcard path expanded into names by the
// host; the host then opens every file with the entry's open mode.

#ifndef KOB_OPEN_OPEN_ENTRIES_H_
#define KOB_OPEN_OPEN_ENTRIES_H_

#include <stdint.h>

// Opens every marked entry, in item order, and clears its mark; or, when none
// is marked, the entry at position (counted from 1). Returns 0.
int16_t open_chosen_entries(int16_t position);

// Copies the exact path of the item at position n (counted from 1) of the menu
// text into dst (kEntryPathSize bytes). The path is empty when there is no
// such item.
void copy_item_path(char* dst, int16_t n);

// Returns 1 when text holds a '*' or a '?', else 0.
int16_t has_wildcard(const char* text);

#endif  // KOB_OPEN_OPEN_ENTRIES_H_
