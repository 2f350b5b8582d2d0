#include "kob-host/terminal/read_only_items.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "deffile/entry_line.h"
#include "deffile/line_limits.h"
#include "protocol/host_protocol.h"

// The room a line is judged in: the line NUL-terminated for the rules that
// look for one, and its comment as the menu shows it.
struct ReadOnlyLineRoom {
    char Line[kLineBufferSize];
    char Comment[kCommentTextSize];
};

namespace {

// The bytes of a line KOB judges; the rest of a longer line is passed over.
constexpr size_t kLineBytes = kLineBufferSize - 1;

// What ends a menu item in KOB's menu text, and what it writes for one in a
// comment.
constexpr char kItemSeparator = ',';
constexpr char kSeparatorStandIn = ' ';

// An entry line as KOB's menu shows it: its path token and its comment,
// each where the finder keeps the line (ReadOnlyLineRoom), good until the next.
struct ShownLine {
    std::string_view Path;
    std::string_view Comment;
    bool ReadOnly;
};

// The line as an item, or false when KOB's menu builder takes no item from
// it: not an entry line, cut by a NUL, or a path token too long for an item
// or holding a ','.
bool shown_line(std::string_view record, ReadOnlyLineRoom* room, ShownLine* shown) {
    uint16_t length = static_cast<uint16_t>(record.size());
    char* text = room->Line;
    memcpy(text, record.data(), length);
    text[length] = '\0';
    if (length == 0 || !is_entry_line(text) || holds_nul(text, length)) return false;
    uint16_t token = token_length_within(text, length);
    if (token > kPathTokenMax || memchr(text, kItemSeparator, token) != nullptr) return false;
    char comment_text[kCommentTextSize];
    EntryComment comment;
    shown->ReadOnly = find_record_comment(text, length, token, comment_text, &comment) == kOpenReadOnly;
    shown->Path = std::string_view(text, token);
    std::replace_copy(comment.Text, comment.Text + comment.Length, room->Comment, kItemSeparator, kSeparatorStandIn);
    shown->Comment = std::string_view(room->Comment, comment.Length);
    return true;
}

// A file's lines as KOB reads them, taken through one buffer: each record
// is the first kLineBytes bytes of a line, its LF among them when it fits.
class RecordReader {
  public:
    explicit RecordReader(int fd) : fd_(fd), buffer_(new char[kReadBytes]) {}

    // The next record into *record; false at the end (or a failed read).
    bool next(std::string* record) {
        record->clear();
        bool any = false;
        for (;;) {
            if (at_ == end_ && !fill()) return any;
            any = true;
            const char* start = buffer_.get() + at_;
            const char* lf = static_cast<const char*>(memchr(start, '\n', end_ - at_));
            size_t take = lf != nullptr ? static_cast<size_t>(lf - start) + 1 : end_ - at_;
            size_t room = kLineBytes - std::min(record->size(), kLineBytes);
            record->append(start, std::min(take, room));
            at_ += take;
            if (lf != nullptr) return true;
        }
    }

  private:
    // The bytes read at a time: a menu's lines are usually all in the first.
    static constexpr size_t kReadBytes = 16 * 1024;

    bool fill() {
        ssize_t got;
        do {
            got = read(fd_, buffer_.get(), kReadBytes);
        } while (got < 0 && errno == EINTR);
        at_ = 0;
        end_ = got > 0 ? static_cast<size_t>(got) : 0;
        return got > 0;
    }

    int fd_;
    std::unique_ptr<char[]> buffer_;
    size_t at_ = 0, end_ = 0;  // the bytes of the buffer not yet taken
};

}  // namespace

ReadOnlyFinder::ReadOnlyFinder(std::span<const std::string> items)
    : read_only_(items.size(), false), room_(std::make_unique<ReadOnlyLineRoom>()) {
    items_.reserve(items.size());
    for (const std::string& item : items) items_.push_back(item_fields(item));
}

ReadOnlyFinder::~ReadOnlyFinder() = default;

bool ReadOnlyFinder::line(std::string_view record) {
    ShownLine shown;
    if (next_ < items_.size() && shown_line(record, room_.get(), &shown)) {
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

std::vector<bool> read_only_items(const std::string& path, std::span<const std::string> items) {
    ReadOnlyFinder finder(items);
    if (path.empty() || items.empty()) return finder.read_only();
    // A FIFO or a device is never opened, nor waited for: what is opened is
    // looked at again, in case it changed in between.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return finder.read_only();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return finder.read_only();
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        RecordReader reader(fd);
        std::string record;
        while (reader.next(&record) && finder.line(record)) {
        }
    }
    close(fd);
    return finder.read_only();
}
