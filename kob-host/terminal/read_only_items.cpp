#include "kob-host/terminal/read_only_items.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "deffile/entry_line.h"
#include "deffile/line_limits.h"
#include "protocol/host_protocol.h"

namespace {

// The bytes of a line KOB judges; the rest of a longer line is passed over.
constexpr size_t kLineBytes = kLineBufferSize - 1;

// What ends a menu item in KOB's menu text, and what it writes for one in a
// comment.
constexpr char kItemSeparator = ',';
constexpr char kSeparatorStandIn = ' ';

// An entry line as KOB's menu shows it: its path token and its comment.
struct ShownLine {
    std::string Path;
    std::string Comment;
    bool ReadOnly;
};

// The line as an item, or false when KOB's menu builder takes no item from
// it: not an entry line, cut by a NUL, or a path token too long for an item
// or holding a ','.
bool shown_line(std::string_view record, ShownLine* shown) {
    uint16_t length = static_cast<uint16_t>(record.size());
    std::string text(record);  // NUL-terminated for the rules that look for one
    if (length == 0 || !is_entry_line(text.c_str()) || holds_nul(text.data(), length)) return false;
    uint16_t token = token_length_within(text.data(), length);
    if (token > kPathTokenMax || text.find(kItemSeparator) < token) return false;
    char comment_text[kCommentTextSize];
    EntryComment comment;
    shown->ReadOnly = walk_entry_comment(text.data(), length, comment_text, &comment) == kOpenReadOnly;
    shown->Path = text.substr(0, token);
    shown->Comment.assign(comment.Text, comment.Length);
    std::replace(shown->Comment.begin(), shown->Comment.end(), kItemSeparator, kSeparatorStandIn);
    return true;
}

// Reads the next line of file as KOB does into *record; false at the end.
bool read_record(FILE* file, std::string* record) {
    record->clear();
    int c;
    while ((c = getc_unlocked(file)) != EOF) {
        if (record->size() < kLineBytes) record->push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return !record->empty() || c != EOF;
}

}  // namespace

ReadOnlyFinder::ReadOnlyFinder(const std::vector<std::string>& items) : read_only_(items.size(), false) {
    for (const std::string& item : items) items_.push_back(item_fields(item));
}

bool ReadOnlyFinder::line(std::string_view record) {
    ShownLine shown;
    if (next_ < items_.size() && shown_line(record, &shown)) {
        // The next item's line, or a later item's when an earlier one's was
        // never found: one line that does not match leaves the rest matched.
        for (size_t i = next_; i < items_.size(); ++i) {
            if (items_[i].Path != shown.Path || items_[i].Comment != shown.Comment) continue;
            read_only_[i] = shown.ReadOnly;
            next_ = i + 1;
            break;
        }
    }
    return next_ < items_.size();
}

std::vector<bool> read_only_items(const std::string& path, const std::vector<std::string>& items) {
    ReadOnlyFinder finder(items);
    if (path.empty() || items.empty()) return finder.read_only();
    // A FIFO or a device is never opened, nor waited for: what is opened is
    // looked at again, in case it changed in between.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return finder.read_only();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return finder.read_only();
    FILE* file = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "r") : nullptr;
    if (file == nullptr) {
        close(fd);
        return finder.read_only();
    }
    std::string record;
    while (read_record(file, &record) && finder.line(record)) {
    }
    fclose(file);
    return finder.read_only();
}
