/*
 * Fits menu items and the find line into a given number of screen columns. An item is split into a
 * lead, a path and a comment; item_columns looks at the parts of the whole list and decides
 * whether they fit as they are or need shared column widths, and item_row then builds a row by
 * that decision. item_lead has to run before item_cut_parts, which relies on the Cuttable flag it
 * sets. Widths are counted in columns, not characters, since a character may take two.
 * find_line_fit stands apart and shares only the cutting helpers.
 */
#include "kob-host/terminal/menu_columns.h"

#include <algorithm>

#include "kob-host/terminal/menu_filter.h"
#include "kob_texts.h"
#include "protocol/host_protocol.h"

namespace {

constexpr wchar_t kFolderSeparator = L'\\';
constexpr DisplayChar kBlank = {L' ', 1};
constexpr DisplayChar kPathEnd = {L':', 1};

// Takes the characters from from up to but not including to; needs from <= to <= text.size().
DisplayText slice(const DisplayText& text, size_t from, size_t to) {
    return DisplayText(text.begin() + static_cast<ptrdiff_t>(from), text.begin() + static_cast<ptrdiff_t>(to));
}

// more must not be *text itself, as a vector cannot insert a range of its own elements.
void append(DisplayText* text, const DisplayText& more) { text->insert(text->end(), more.begin(), more.end()); }

// head, "…" and tail.
DisplayText elided(const DisplayText& head, const DisplayText& tail) {
    // The callers set aside one column for the "…" before they choose head and tail.
    DisplayText out = head;
    out.push_back(display_ellipsis());
    append(&out, tail);
    return out;
}

// The last characters of text that fit in columns.
DisplayText tail_fit(const DisplayText& text, int columns) {
    // Walks back from the end and stops at the first character that would overflow, so a wide one
    // can leave a column unused: three characters of width 2 in 5 columns give the last two, 4
    // columns wide.
    size_t from = text.size();
    int used = 0;
    while (from > 0 && used + text[from - 1].Width <= columns) used += text[--from].Width;
    return slice(text, from, text.size());
}

// text with its middle given to "…": the first half of columns, then the
// end, which keeps a name's extension.
DisplayText middle_cut(const DisplayText& text, int columns) {
    if (display_width(text) <= columns) return text;
    if (columns < 1) return {};
    // One column goes to the "…". With 10 columns the head gets up to 9 / 2 = 4 and the tail the
    // remaining 5; a column the head could not fill goes to the tail.
    DisplayText head = slice(text, 0, display_fit(text, (columns - 1) / 2));
    return elided(head, tail_fit(text, columns - 1 - display_width(head)));
}

// Pads text with blanks to columns.
DisplayText padded(DisplayText text, int columns) {
    // The max keeps a text already wider than columns from giving a negative count, which would
    // turn into a huge size_t.
    text.insert(text.end(), static_cast<size_t>(std::max(columns - display_width(text), 0)), kBlank);
    return text;
}

}  // namespace

ItemParts item_parts(std::string_view item, bool signs, bool read_only) {
    ItemParts parts = item_lead(item, signs, read_only);
    item_cut_parts(item, &parts);
    return parts;
}

// Only an item that begins with one of the two marks is cuttable; any other, an empty one
// included, gets empty parts. This step decodes neither path nor comment, and it is enough for
// item_whole and item_whole_width, which read just Lead and Cuttable.
ItemParts item_lead(std::string_view item, bool signs, bool read_only) {
    ItemParts parts = {.Lead = {}, .Path = {}, .Comment = {}, .Cuttable = false};
    parts.Cuttable = !item.empty() && (item[0] == kMarked || item[0] == kUnmarked);
    if (!parts.Cuttable) return parts;
    parts.Lead.push_back({static_cast<wchar_t>(item[0]), 1});
    if (signs) {
        // The sign's columns are filled with blanks even for an item that is not read-only, so
        // that the paths start in the same column.
        parts.Lead.push_back(read_only ? DisplayChar{kReadOnlySign, 1} : kBlank);
        parts.Lead.insert(parts.Lead.end(), kSignColumns - 1, kBlank);
    }
    return parts;
}

void item_cut_parts(std::string_view item, ItemParts* parts) {
    if (!parts->Cuttable) return;
    ItemFields fields = item_fields(item);
    parts->Path = display_decode(fields.Path);
    parts->Comment = display_decode(fields.Comment);
}

DisplayText item_whole(std::string_view item, const ItemParts& parts) {
    if (!parts.Cuttable) return display_decode_padded(item);
    // Decoded with its mark, one character of one byte, which the lead then
    // stands in for: the item's one vector.
    DisplayText whole = display_decode_padded(item_shown(item));
    // Cuttable guarantees that Lead holds at least the mark, so Lead[0] and begin() + 1 are valid
    // here.
    whole[0] = parts.Lead[0];
    whole.insert(whole.begin() + 1, parts.Lead.begin() + 1, parts.Lead.end());
    return whole;
}

// Must give the same width as item_whole. Printable ASCII takes one column a byte, so it is
// counted without decoding; control characters and bytes from 0x80 up take the slow way.
int item_whole_width(std::string_view item, const ItemParts& parts) {
    bool ascii = std::all_of(item.begin(), item.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (!ascii) return display_width(item_whole(item, parts));
    // For example, 20 shown bytes and a lead of 3 columns, 1 of them the mark, make 20 + 3 - 1 =
    // 22.
    if (!parts.Cuttable) return static_cast<int>(item.size());
    // The lead stands in for the mark, one column, and adds the sign's.
    return static_cast<int>(item_shown_size(item)) + display_width(parts.Lead) - parts.Lead[0].Width;
}

// Gives up the folders nearest the drive first, then the drive, then the middle of the name.
// C:\AA\BB\F.TXT, 14 columns wide, becomes C:\…\BB\F.TXT at 13, C:\…\F.TXT at 10, …\F.TXT at 7,
// F.TXT at 5 and F…XT at 4.
DisplayText cut_path(const DisplayText& path, int columns) {
    if (display_width(path) <= columns) return path;
    if (columns < 1) return {};
    // Where each folder ends; a closing '\' belongs to the last name.
    std::vector<size_t> separators;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (path[i].Char == kFolderSeparator) separators.push_back(i);
    }
    if (separators.empty()) return middle_cut(path, columns);
    DisplayText drive = slice(path, 0, separators.front() + 1);
    // Starts at the second separator, since resuming from the first would drop no folder. A path
    // with a single separator skips the loop.
    for (size_t k = 1; k < separators.size(); ++k) {
        DisplayText shown = elided(drive, slice(path, separators[k], path.size()));
        if (display_width(shown) <= columns) return shown;
    }
    DisplayText name = slice(path, separators.back(), path.size());
    if (display_width(name) + 1 <= columns) return elided({}, name);
    // The leading '\' is left off, so a name that fits by itself comes back whole, without "…".
    return middle_cut(slice(name, 1, name.size()), columns);
}

DisplayText cut_comment(const DisplayText& comment, int columns) {
    if (display_width(comment) <= columns) return comment;
    if (columns < 1) return {};
    return elided(slice(comment, 0, display_fit(comment, columns - 1)), {});
}

// Reserves a little for the comment, lets the path take what it needs of the rest, and hands the
// comment all that remains, so the two add up to room. If a room of 30 is too small for both least
// widths, the comment's reserve is at most 10 and the path may take 20; a widest path of 12 then
// leaves 18 to the comment.
ItemColumns share_item_columns(int columns, int widest_path, int widest_comment) {
    int room = columns - 1;  // the ':'
    if (room < 1) return {.Path = 0, .Comment = 0};
    int comment = std::min(widest_comment, kCommentLeastColumns);
    if (room < kPathLeastColumns + comment) comment = std::min(comment, room / 3);
    int path = std::min(widest_path, room - comment);
    return {.Path = path, .Comment = room - path};
}

// No value means that the rows are shown whole. widest comes from the caller and must cover the
// same items. The widest lead is taken off for the whole list, so that one pair of widths serves
// every row.
std::optional<ItemColumns> item_columns(const std::vector<ItemParts>& items, int widest, int text_width) {
    if (widest <= text_width) return std::nullopt;
    int widest_path = 0, widest_comment = 0, lead = 0;
    for (const ItemParts& item : items) {
        if (!item.Cuttable) continue;
        lead = std::max(lead, display_width(item.Lead));
        widest_path = std::max(widest_path, display_width(item.Path));
        widest_comment = std::max(widest_comment, display_width(item.Comment));
    }
    return share_item_columns(text_width - lead, widest_path, widest_comment);
}

DisplayText item_row(const ItemParts& item, const DisplayText& whole, const std::optional<ItemColumns>& columns) {
    if (!columns || !item.Cuttable) return whole;
    DisplayText row = item.Lead;
    // Padding to the shared width lines up the ':' of the rows, also where a cut before a wide
    // character came out a column short.
    append(&row, padded(cut_path(item.Path, columns->Path), columns->Path));
    row.push_back(kPathEnd);
    append(&row, cut_comment(item.Comment, columns->Comment));
    return row;
}

FindLine find_line_fit(std::string_view typed, std::string_view keys, int columns) {
    FindLine line = {.Typed = display_decode(typed), .Keys = {}};
    int room = columns - 1;  // the cursor stands after the text
    if (display_width(line.Typed) > room) {
        // Keeps the end of the typed text, where the cursor is, with one column of room for the
        // "…".
        line.Typed = room < 1 ? DisplayText{} : elided({}, tail_fit(line.Typed, room - 1));
        return line;
    }
    // The hints from the first one on, then from each later one, the first
    // hint giving way first; the cursor may stand on their leading blank.
    room = columns - display_width(line.Typed);
    const std::string_view gap = kTextTermHintGap;
    // Each round drops one more hint by moving from past the next gap; when no gap is left, Keys
    // stays empty. The gap must not be an empty text, or from would not advance.
    for (size_t from = 0; from != std::string_view::npos;) {
        std::string shown = from == 0 ? std::string(keys) : " " + std::string(keys.substr(from));
        DisplayText decoded = display_decode(shown);
        if (display_width(decoded) <= room) {
            line.Keys = decoded;
            break;
        }
        from = keys.find(gap, from);
        if (from != std::string_view::npos) from += gap.size();
    }
    return line;
}
