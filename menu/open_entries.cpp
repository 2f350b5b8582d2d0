#include "menu/open_entries.h"

#include "deffile/entry_line.h"
#include "host/host_calls.h"
#include "kob_texts.h"
#include "open/date_macros.h"
#include "open/entry_path.h"
#include "platform/platform.h"
#include "protocol/bytes.h"
#include "protocol/cp932.h"

namespace {

// The last offset of the segment that holds the host's file list.
constexpr uint32_t kLastSegmentOffset = 0xFFFF;

// Returns true for the characters that end a path in the menu text.
bool ends_path(const Cp932Walk& w) {
    return w.is('\0') || w.is(' ') || w.is('\t') || w.is('\r') || w.is('\n') || w.is(',');
}

// Returns the mark of item n (from 1) in MenuBuffer, with the end of
// MenuBuffer in *end, or null when the text has no such item before its end
// or the buffer's.
const char* find_item(const MenuText* menu, int16_t n, const char** end) {
    const char* buffer = menu->MenuBuffer;
    const char* p = menu->ItemListStart;
    if (buffer == nullptr || p == nullptr) return nullptr;
    *end = buffer + kMenuBufferSize;
    if (p < buffer || p >= *end) return nullptr;
    for (int16_t item = 1; item < n; ++item) {
        const char* comma = bytes_find(p, ',', *end - p);
        if (comma == nullptr) return nullptr;
        // The text ends before the comma: the item is not there.
        if (bytes_find(p, '\0', comma - p) != nullptr) return nullptr;
        p = comma + 1;
    }
    return p < *end && *p != '\0' ? p : nullptr;
}

// Shows that the file at work->EntryPath did not exist and was opened as new.
void report_missing_file(WorkBuffers* work) {
    host_signal(kBellSignal);
    platform_format(work->TextBuffer, kTextBufferSize, kTextMissingFile, work->EntryPath);
    host_message(work->TextBuffer, 0);
}

// Opens work->EntryPath once and reacts to the host's answer. Returns the
// answer.
int16_t open_once(int16_t mode, WorkBuffers* work) {
    int16_t result = host_open(work->EntryPath, mode);
    if (result == kOpenRetry) {
        host_command(kTextAfterOpenCommand);
    } else if (result != kOpenDone) {
        report_missing_file(work);
    }
    return result;
}

// Opens the single path in work->EntryPath, again for as long as the host
// asks.
void open_single(int16_t mode, WorkBuffers* work) {
    while (open_once(mode, work) == kOpenRetry) {
    }
}

// Copies name k of the host's list into path (kEntryPathSize bytes). Returns
// 1, or 0 when its pointer cannot be read or the name is unreadable,
// unterminated or too long for path (a cut name would be another file).
int copy_list_name(FarPtr list, uint16_t k, char* path) {
    uint32_t at = list.Offset + kFarPointerBytes * k;
    uint16_t offset;
    uint16_t segment;
    if (platform_far_read_word(FarPtr{list.Segment, uint16_t(at)}, &offset) != 0) return 0;
    if (platform_far_read_word(FarPtr{list.Segment, uint16_t(at + 2)}, &segment) != 0) return 0;
    bytes_set(path, 0, kEntryPathSize);
    return platform_far_copy_text(path, kEntryPathSize, FarPtr{segment, offset}) >= 0;
}

// Asks the host for the names that match work->EntryPath and opens each of
// them. The list is read entry by entry between the opens, and only within
// its segment, whatever count the host gives.
void open_list(int16_t mode, WorkBuffers* work) {
    uint16_t count = 0;
    FarPtr list = host_file_list(work->EntryPath, kFileListKind, &count);
    for (uint16_t k = 0; k < count; ++k) {
        uint32_t entry_end = list.Offset + uint32_t{kFarPointerBytes} * (k + 1u) - 1u;
        if (entry_end > kLastSegmentOffset) return;
        if (copy_list_name(list, k, work->EntryPath)) open_once(mode, work);
    }
}

// Expands the date macros of the item's path in work->ItemPath into
// work->EntryPath, at one reading of the clock.
void expand_item_path(WorkBuffers* work) {
    PlatformTime now;
    platform_local_time(&now);
    DateStamp stamp;
    date_stamp_of(&now, &stamp);
    expand_date_macros(work->ItemPath, &stamp, work->EntryPath);
}

// Opens the entry at menu position n: its path, expanded, as one file, or
// the host's list for a directory or wildcard path. A position outside the
// items, or a path that expands to nothing, opens nothing.
void open_entry(int16_t n, const MenuText* menu, WorkBuffers* work) {
    if (n < 1 || n > menu->ItemCount || n > kMaxItems) return;
    int16_t mode = menu->Items[n - 1].OpenMode;
    copy_item_path(menu, n, work->ItemPath);
    expand_item_path(work);
    char* path = work->EntryPath;
    // Nothing names a file: a text that lost its item, or only dropped macros.
    if (path[0] == '\0') return;
    bool directory = ends_with_backslash(path, token_length(path));
    if (directory && !widen_directory(path)) return;
    if (directory || has_wildcard(path)) {
        open_list(mode, work);
    } else {
        open_single(mode, work);
    }
}

// The lowest marked item index of a row, or -1.
int16_t first_marked_item(const char* row) {
    for (int16_t i = 0; i < kMaxItems; ++i) {
        if (row[i] == kMarked) return i;
    }
    return -1;
}

}  // namespace

void open_chosen_entries(int16_t position, const MenuText* menu, MarkState* marks, int16_t drive,
                         WorkBuffers* work) {
    if (marks->MarkCount <= 0) {
        open_entry(position, menu, work);
        return;
    }
    char* row = marks->MarkTable[drive];
    while (marks->MarkCount > 0) {
        int16_t i = first_marked_item(row);
        if (i < 0) {
            // MarkCount counted marks the row does not hold; nothing is left.
            marks->MarkCount = 0;
            break;
        }
        open_entry(i + 1, menu, work);
        row[i] = kUnmarked;
        --marks->MarkCount;
    }
}

void copy_item_path(const MenuText* menu, int16_t n, char* dst) {
    dst[0] = '\0';
    if (n < 1 || n > menu->ItemCount || n > kMaxItems) return;
    const char* end = nullptr;
    const char* item = find_item(menu, n, &end);
    if (item == nullptr) return;
    // The path field is the path token, padded with blanks when it is shorter
    // than the column; a token that fills the column runs into the ':' and
    // the comment, so the token's own length bounds the run.
    const char* path = item + 1;
    size_t limit = menu->Items[n - 1].PathLength;
    if (limit > kEntryPathSize - 1) limit = kEntryPathSize - 1;
    if (limit > static_cast<size_t>(end - path)) limit = static_cast<size_t>(end - path);
    Cp932Walk w(path, limit);
    while (!w.done() && !ends_path(w)) w.next();
    size_t length = w.At;
    bytes_copy(dst, path, length);
    dst[length] = '\0';
}
