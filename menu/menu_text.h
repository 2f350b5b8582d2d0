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

// What build_menu_text returns.
inline constexpr int16_t kMenuTextItems = 0;       // the menu has items
inline constexpr int16_t kMenuTextUnreadable = 1;  // the file cannot be opened
inline constexpr int16_t kMenuTextEmpty = 2;       // the menu has no items

// Writes one item of the menu text at dst, which holds capacity bytes: mark,
// the path_length bytes of path padded with blanks to 32, ':', and the
// comment_length bytes of comment with each ',' as a blank, so that the item
// stays one piece of the text; then a NUL. As kTextItemFormat formats it.
// Returns the length without the NUL, or -1, having written nothing, when
// the item and its NUL do not fit.
int16_t format_menu_item(char* dst, uint16_t capacity, char mark, const char* path, uint16_t path_length,
                         const char* comment, uint16_t comment_length);

// Reads DefinitionPath afresh and writes the menu text into MenuBuffer, with
// ItemListStart, ItemCount, and ItemFlags and ItemPathLength for each item.
// Takes at most kMaxItems items. When the next item with its ',' would not fit
// MenuBuffer with the terminator, the entries from there up to the
// kMaxItems-th are left out, and the first build of a run that leaves some
// out tells the person how many through the host. The entries after the
// kMaxItems-th are counted in the same way, up to INT16_MAX of them (the
// reading then stops, and the person is told of that many or more), and told
// once in a run too. A line whose path token is
// longer than kPathTokenMax or holds a ',', or that a NUL cuts, is left out
// and uses no item index; a ',' in a comment is written as a blank. Returns one of the results below
// (the host has shown the message when the file cannot be opened, and the old
// text is then untouched).
// REQUIRES: MenuBuffer is allocated.
int16_t build_menu_text();

#endif  // KOB_MENU_MENU_TEXT_H_
