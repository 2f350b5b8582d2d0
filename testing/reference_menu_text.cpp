/*
 * Rebuilds the menu text by brute force, so that results can be compared byte for byte. Both entry
 * points cut the input into records first: one scans them for the directive, the other filters
 * them through taken and formats each kept entry into a zero-filled buffer after the header.
 * Entries that do not fit and entries past the item limit are counted apart, and each count
 * becomes at most one message, governed by flags that the caller keeps between builds.
 */
#include "testing/reference_menu_text.h"

#include <string.h>

#include "deffile/display_mode.h"
#include "deffile/entry_line.h"
#include "kob_texts.h"
#include "platform/platform.h"

namespace {

// The most entries past the hundredth that a build counts.
constexpr int16_t kPastLimitCountMost = INT16_MAX;
// An empty menu's item list starts this far past "Nothing ".
constexpr size_t kEmptyListOffset = 13;
// A record is at most this many bytes of its line.
constexpr size_t kRecordMost = kLineBufferSize - 1;

// The records of a file's bytes, one a line: its first kRecordMost bytes,
// up to and including its LF; the rest of a longer line is passed over.
std::vector<std::string> records(const std::string& bytes) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t lf = bytes.find('\n', at);
        // A last line without an LF still counts: "ab\ncd" gives "ab\n" and "cd", and empty input
        // gives no records.
        size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
        out.push_back(bytes.substr(at, end - at < kRecordMost ? end - at : kRecordMost));
        at = end;
    }
    return out;
}

// True when a record is an entry line that the menu shows whole, with its
// path token's length in *token.
bool taken(const std::string& r, int16_t mode, int16_t drive, uint16_t* token) {
    if (r.empty() || !is_entry_line(r.c_str())) return false;
    // Drive 0 is A, so drive 2 keeps only entries starting with 'C' or 'c'.
    if (mode == kPerDriveMenu && r[0] != 'A' + drive && r[0] != 'a' + drive) return false;
    uint16_t length = static_cast<uint16_t>(r.size());
    if (holds_nul(r.data(), length)) return false;
    *token = token_length_within(r.data(), length);
    // Commas separate the items in the menu text, so a path holding one would read as two.
    return *token <= kPathTokenMax && memchr(r.data(), ',', *token) == nullptr;
}

std::string header(int16_t mode, int16_t drive) {
    char text[64];
    int16_t n = mode == kPerDriveMenu
                    ? platform_format(text, sizeof text, kTextDriveHeader, kTextVersion, static_cast<char>('A' + drive))
                    : platform_format(text, sizeof text, kTextMergedHeader, kTextVersion);
    return std::string(text, n > 0 ? n : 0);
}

void report_once(int16_t count, int16_t* reported, const char* format, std::vector<std::string>* messages) {
    // A zero count leaves the flag clear, so a later build can still report.
    if (count == 0 || *reported) return;
    *reported = 1;
    char text[kTextBufferSize];
    platform_format(text, sizeof text, format, count);
    messages->push_back(text);
}

}  // namespace

int16_t reference_display_mode(const std::string& bytes, int16_t mode) {
    for (const std::string& r : records(bytes)) {
        if (r.size() < kDispModeDirectiveLength || r[0] != kTextDispModeDirective[0]) continue;
        // Zero-filled and one byte longer than the longest record, so the copy stays
        // NUL-terminated.
        char line[kLineBufferSize] = {};
        memcpy(line, r.data(), r.size());
        if (selects_merged_menu(line)) return kMergedMenu;
    }
    return mode;
}

ReferenceMenu reference_build(const std::string& bytes, int16_t mode, int16_t drive, const char* mark_row,
                              int16_t* left_out_reported, int16_t* past_limit_reported) {
    ReferenceMenu out;
    out.MenuBuffer.assign(kMenuBufferSize, '\0');
    char* buffer = out.MenuBuffer.data();
    std::string head = header(mode, drive);
    memcpy(buffer, head.data(), head.size());
    size_t at = head.size();
    int16_t left_out = 0;
    int16_t past_limit = 0;
    bool full = false;
    char comment_text[kCommentTextSize];
    for (const std::string& r : records(bytes)) {
        uint16_t token;
        if (!taken(r, mode, drive, &token)) continue;
        int16_t items = static_cast<int16_t>(out.Items.size());
        // Left-out entries use up the limit too, which also keeps items a valid index into
        // mark_row.
        if (items + left_out >= kMaxItems) {
            // Stopping here keeps the counter from overflowing; later records could only have
            // raised it.
            if (++past_limit == kPastLimitCountMost) break;
            continue;
        }
        if (!full) {
            EntryComment comment;
            uint16_t length = static_cast<uint16_t>(r.size());
            int16_t open_mode = find_record_comment(r.data(), length, token, comment_text, &comment);
            uint16_t room = static_cast<uint16_t>(kMenuBufferSize - at);
            // Passing room - 1 holds a byte back for the comma.
            int16_t n = format_menu_item(buffer + at, room - 1, mark_row[items], r.data(), token, comment.Text,
                                         comment.Length);
            if (n >= 0) {
                buffer[at + n] = ',';
                at += n + 1;
                out.Items.push_back(MenuItem{.OpenMode = open_mode, .PathLength = static_cast<uint8_t>(token)});
                continue;
            }
            // Clears whatever the failed attempt wrote. From here on even a shorter entry that
            // would fit is left out.
            memset(buffer + at, 0, room);
            full = true;
        }
        ++left_out;
    }
    if (!out.Items.empty()) {
        // The last item's comma becomes the terminator: "x,y," ends as "x,y".
        buffer[at - 1] = '\0';
        out.ItemListOffset = head.size();
        out.Result = kMenuTextItems;
    } else {
        // No item was added, so at still marks the header's end; sizeof copies the NUL too.
        memcpy(buffer + at, kTextNoItems, sizeof kTextNoItems);
        out.ItemListOffset = at + kEmptyListOffset;
        out.Result = kMenuTextEmpty;
    }
    report_once(left_out, left_out_reported, kTextMenuBufferFull, &out.Messages);
    const char* past = past_limit == kPastLimitCountMost ? kTextMenuPastLimitMany : kTextMenuPastLimit;
    report_once(past_limit, past_limit_reported, past, &out.Messages);
    return out;
}
