// Finding items: which of a menu's items hold the text the person typed.
//
// An item as KOB sends it is its mark byte, its path padded with blanks to
// the path column, ':' and its comment, in CP932. The filter looks for the
// typed text in the path and in the comment, each on its own, never across
// the padding between them. ASCII letters match in either case; every other
// character only as written. Both texts are walked character by character,
// so the second byte of a double-byte character is never taken for a letter.

#ifndef KOB_KOB_HOST_TERMINAL_MENU_FILTER_H_
#define KOB_KOB_HOST_TERMINAL_MENU_FILTER_H_

#include <string>
#include <string_view>

// The two parts of an item that the filter searches.
struct ItemFields {
    std::string_view Path;
    std::string_view Comment;
};

// Splits an item into its path and its comment; an item too short to hold
// them gives empty parts.
ItemFields item_fields(std::string_view item);

// True when needle (CP932) is in the item's path or in its comment. An empty
// needle is in every item.
bool item_matches(std::string_view item, std::string_view needle);

// The item as the screen shows it: the same bytes, but with a blank between
// a path that fills the path column and the ':' of its comment, so that the
// two never run together. The item itself (what the filter reads and KOB
// was sent) is unchanged.
std::string item_shown(std::string_view item);

// The bytes item_shown gives for the item, without making them.
size_t item_shown_size(std::string_view item);

// The length of the last character of a CP932 text (0 for an empty text),
// so that the filter line can take it back whole.
size_t last_char_length(std::string_view cp932);

#endif  // KOB_KOB_HOST_TERMINAL_MENU_FILTER_H_
