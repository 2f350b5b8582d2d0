// The menu's columns on a narrow screen: what of an item is kept when the
// whole item does not fit, and how the filter line gives way.
//
// An item is drawn whole when every item fits the list. When some item is
// wider, every item is drawn from its parts, so that their ':' stand in one
// column: its lead (the mark, and in a menu with read-only items their sign),
// its path in a column as wide as the widest path where the screen has room,
// ':' and its comment. A path that is cut keeps its file name: the folders
// in its middle, as few as need go, give way to "…". Beside a path of at least
// kPathLeastColumns the comment keeps at least its first kCommentLeastColumns;
// a screen narrower than both shares what there is, two parts to the path and
// one to the comment. The filter line keeps the typed text whole ahead of its
// key hints, which go first. Every cut falls between characters, by the
// widths display_text measures, so a double-byte character is never split.
// REQUIRES: the locale's LC_CTYPE is set, as for display_text.h.

#ifndef KOB_KOB_HOST_TERMINAL_MENU_COLUMNS_H_
#define KOB_KOB_HOST_TERMINAL_MENU_COLUMNS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kob-host/terminal/display_text.h"

// The comment's first columns kept beside a cut path.
inline constexpr int kCommentLeastColumns = 8;
// The path's columns kept before the comment keeps its first ones: "…\" and
// a DOS file name of 8 + 1 + 3.
inline constexpr int kPathLeastColumns = 2 + 12;

// The sign drawn after the mark of an item that opens read-only, the same
// letter that marks its entry line, and how many columns it takes with the
// blank before the path. A menu without read-only items has no such column.
inline constexpr wchar_t kReadOnlySign = L'R';
inline constexpr int kSignColumns = 2;

// An item taken apart for drawing. Cuttable is false for an entry that is
// not an item as KOB writes one (the "Nothing " of an empty menu): it is
// always drawn whole.
struct ItemParts {
    DisplayText Lead;  // the mark, then the sign or blanks when the menu has a sign column
    DisplayText Path;
    DisplayText Comment;
    bool Cuttable;
};

// How wide the path and the comment are drawn when items are drawn from
// their parts; the ':' takes one column between them.
struct ItemColumns {
    int Path;
    int Comment;
};

// Takes an item of KOB's menu (CP932, "%c%-32s:%s") apart. signs says the
// menu has a sign column, read_only that this item shows the sign.
ItemParts item_parts(std::string_view item, bool signs, bool read_only);

// The same with the path and the comment left empty: all that an item
// drawn whole needs (item_whole). item_cut_parts adds the rest.
ItemParts item_lead(std::string_view item, bool signs, bool read_only);

// Decodes the path and the comment of a cuttable item into *parts, which
// item_lead made of the same item.
void item_cut_parts(std::string_view item, ItemParts* parts);

// The item (CP932) as drawn when it fits: the lead of its parts, then the
// rest as KOB padded it (display_decode_padded, item_shown).
DisplayText item_whole(std::string_view item, const ItemParts& parts);

// The columns item_whole's text takes: counted from the bytes when the item
// is printable ASCII (a column each), else measured on its decoding.
int item_whole_width(std::string_view item, const ItemParts& parts);

// The path cut to at most columns: whole when it fits; else its drive (up
// to its first '\'), "…" and the longest run of its last folders and its
// name that fits; else "…" and "\" with the name; else the name with its own
// middle cut, its end kept. A closing '\' (a folder's path) stays with the
// last name.
DisplayText cut_path(const DisplayText& path, int columns);

// The comment cut to at most columns: whole when it fits, else its first
// characters and "…".
DisplayText cut_comment(const DisplayText& comment, int columns);

// Shares columns (what an item has past its lead) between the path, ':' and
// the comment, given the widest path and the widest comment, as the header
// says.
ItemColumns share_item_columns(int columns, int widest_path, int widest_comment);

// The columns items are drawn with in a list text_width wide: none when
// every item fits whole (widest is the columns of the widest item_whole),
// else the share of the columns past the leads.
std::optional<ItemColumns> item_columns(const std::vector<ItemParts>& items, int widest, int text_width);

// An item as drawn: whole without columns or when it cannot be cut, else
// its lead, its cut path padded to columns.Path, ':' and its cut comment.
DisplayText item_row(const ItemParts& item, const DisplayText& whole, const std::optional<ItemColumns>& columns);

// The filter line of a screen columns wide: the typed text (the prompt and
// the filter, CP932) on the left, and the key hints (CP932, hints parted by
// kTextTermHintGap) at the right, both as drawn.
struct FindLine {
    DisplayText Typed;  // whole when it leaves the cursor a column, else "…" and its end
    DisplayText Keys;   // the last hints that fit beside the typed text; may be none
};

FindLine find_line_fit(std::string_view typed, std::string_view keys, int columns);

#endif  // KOB_KOB_HOST_TERMINAL_MENU_COLUMNS_H_
