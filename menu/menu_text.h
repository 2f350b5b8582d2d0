// The menu text: the definition file's entries as one comma-separated text.
//
// The text in MenuBuffer is a header, then one item per entry line the menu
// shows, separated by ","; or the header and "Nothing " when there is none.
// An item is its mark, its path token padded to 32 bytes, ':' and the
// comment ("%c%-32s:%s"). The host's menu record and the opening of entries
// both read this text.

#ifndef KOB_MENU_MENU_TEXT_H_
#define KOB_MENU_MENU_TEXT_H_

#include <stdint.h>

// Reads DefinitionPath afresh and writes the menu text into MenuBuffer, with
// ItemListStart, ItemCount, and ItemFlags and ItemPathLength for each item.
// Takes at most kMaxItems items, and stops early when the next item with its
// ',' would not fit MenuBuffer with the terminator. A line whose path token is
// longer than kPathTokenMax or holds a ',' is left out and uses no item index;
// a ',' in a comment is written as a blank. Returns
// kLoopBuild (0) when the menu has items, kLoopShowAgain (2) when it has none,
// and kLoopEnd (1) when the file cannot be opened (the host has then shown
// the message, and the old text is untouched).
// REQUIRES: MenuBuffer is allocated.
int16_t build_menu_text();

#endif  // KOB_MENU_MENU_TEXT_H_
