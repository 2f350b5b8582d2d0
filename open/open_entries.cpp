#include "open/open_entries.h"

#include "base/limits.h"
#include "base/run_state.h"
#include "deffile/entry_line.h"
#include "host/host_calls.h"
#include "kob_texts.h"
#include "open/date_macros.h"
#include "platform/platform.h"
#include "protocol/bytes.h"
#include "protocol/cp932.h"

namespace {

// The last offset of the segment that holds the host's file list.
constexpr uint32_t kLastSegmentOffset = 0xFFFF;

// What a directory path is widened to: every file in it.
constexpr char kAllFiles[] = "*.*";
constexpr char kBackslash = '\\';

// Returns true for the characters that end a path in the menu text.
bool ends_path(const Cp932Walk& w) {
    return w.is('\0') || w.is(' ') || w.is('\t') || w.is('\r') || w.is('\n') || w.is(',');
}

// True when the last character of the first length bytes of path is a
// backslash of its own, not the second byte of a double-byte character.
bool ends_with_backslash(const char* path, uint16_t length) {
    bool last = false;
    for (Cp932Walk w(path, length); !w.done(); w.next()) last = w.is(kBackslash);
    return last;
}

// Returns the mark of item n (from 1) in MenuBuffer, or null when the text
// has no such item before its end or the buffer's.
const char* find_item(int16_t n, const char** end) {
    const char* buffer = RunState.MenuBuffer;
    const char* p = RunState.ItemListStart;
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

// Shows that the file at EntryPath did not exist and was opened as new.
void report_missing_file() {
    host_signal(kBellSignal);
    platform_format(RunState.TextBuffer, kTextBufferSize, kTextMissingFile, RunState.EntryPath);
    host_message(RunState.TextBuffer, 0);
}

// Opens EntryPath once and reacts to the host's answer. Returns the answer.
int16_t open_once(int16_t mode) {
    int16_t result = host_open(RunState.EntryPath, mode);
    if (result == kOpenRetry) {
        host_command(kTextAfterOpenCommand);
    } else if (result != kOpenDone) {
        report_missing_file();
    }
    return result;
}

// Opens the single path in EntryPath, again for as long as the host asks.
void open_single(int16_t mode) {
    while (open_once(mode) == kOpenRetry) {
    }
}

// Copies name k of the host's list into EntryPath. Returns 1, or 0 when its
// pointer cannot be read or the name is unreadable, unterminated or too long
// for EntryPath (a cut name would be another file).
int copy_list_name(FarPtr list, uint16_t k) {
    uint32_t at = list.Offset + kFarPointerBytes * k;
    uint16_t offset;
    uint16_t segment;
    if (platform_far_read_word(FarPtr{list.Segment, uint16_t(at)}, &offset) != 0) return 0;
    if (platform_far_read_word(FarPtr{list.Segment, uint16_t(at + 2)}, &segment) != 0) return 0;
    bytes_set(RunState.EntryPath, 0, kEntryPathSize);
    return platform_far_copy_text(RunState.EntryPath, kEntryPathSize, FarPtr{segment, offset}) >= 0;
}

// Asks the host for the names that match EntryPath and opens each of them.
// The list is read entry by entry between the opens, and only within its
// segment, whatever count the host gives.
void open_list(int16_t mode) {
    uint16_t count = 0;
    FarPtr list = host_file_list(RunState.EntryPath, kFileListKind, &count);
    for (uint16_t k = 0; k < count; ++k) {
        uint32_t entry_end = list.Offset + uint32_t{kFarPointerBytes} * (k + 1u) - 1u;
        if (entry_end > kLastSegmentOffset) return;
        if (copy_list_name(list, k)) open_once(mode);
    }
}

// Appends "*.*" to EntryPath. Returns 0 when it does not fit.
int widen_directory() {
    size_t length = text_length(RunState.EntryPath);
    if (length + sizeof kAllFiles > kEntryPathSize) return 0;
    bytes_copy(RunState.EntryPath + length, kAllFiles, sizeof kAllFiles);
    return 1;
}

// Opens the entry at menu position n: its path, expanded, as one file, or
// the host's list for a directory or wildcard path. A position outside the
// items, or a path that expands to nothing, opens nothing.
void open_entry(int16_t n) {
    if (n < 1 || n > RunState.ItemCount || n > kMaxItems) return;
    int16_t mode = RunState.ItemFlags[n - 1];
    copy_item_path(RunState.EntryPath, n);
    expand_date_macros(RunState.EntryPath);
    // Nothing names a file: a text that lost its item, or only dropped macros.
    if (RunState.EntryPath[0] == '\0') return;
    bool directory = ends_with_backslash(RunState.EntryPath, token_length(RunState.EntryPath));
    if (directory && !widen_directory()) return;
    if (directory || has_wildcard(RunState.EntryPath)) {
        open_list(mode);
    } else {
        open_single(mode);
    }
}

// The lowest marked item index of the current drive, or -1.
int16_t first_marked_item() {
    const char* row = RunState.MarkTable[RunState.CurrentDrive];
    for (int16_t i = 0; i < kMaxItems; ++i) {
        if (row[i] == kMarked) return i;
    }
    return -1;
}

}  // namespace

int16_t open_chosen_entries(int16_t position) {
    if (RunState.MarkCount <= 0) {
        open_entry(position);
        return 0;
    }
    while (RunState.MarkCount > 0) {
        int16_t i = first_marked_item();
        if (i < 0) {
            // MarkCount counted marks the row does not hold; nothing is left.
            RunState.MarkCount = 0;
            break;
        }
        open_entry(i + 1);
        RunState.MarkTable[RunState.CurrentDrive][i] = kUnmarked;
        --RunState.MarkCount;
    }
    return 0;
}

void copy_item_path(char* dst, int16_t n) {
    dst[0] = '\0';
    if (n < 1 || n > RunState.ItemCount || n > kMaxItems) return;
    const char* end = nullptr;
    const char* item = find_item(n, &end);
    if (item == nullptr) return;
    // The path field is the path token, padded with blanks when it is shorter
    // than the column; a token that fills the column runs into the ':' and
    // the comment, so the token's own length bounds the run.
    const char* path = item + 1;
    size_t limit = RunState.ItemPathLength[n - 1];
    if (limit > kEntryPathSize - 1) limit = kEntryPathSize - 1;
    if (limit > static_cast<size_t>(end - path)) limit = static_cast<size_t>(end - path);
    Cp932Walk w(path, limit);
    while (!w.done() && !ends_path(w)) w.next();
    size_t length = w.At;
    bytes_copy(dst, path, length);
    dst[length] = '\0';
}

int16_t has_wildcard(const char* text) {
    for (Cp932Walk w(text, kCp932ToTerminator); !w.is('\0'); w.next()) {
        if (w.is('*') || w.is('?')) return 1;
    }
    return 0;
}
