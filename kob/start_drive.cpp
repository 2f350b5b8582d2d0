#include "kob/start_drive.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "deffile/display_mode.h"
#include "deffile/entry_line.h"
#include "deffile/line_limits.h"
#include "protocol/ascii.h"

namespace {

// The most of a line that KOB judges: its line buffer less the terminator.
constexpr size_t kJudgedLine = kLineBufferSize - 1;
// A UTF-8 file may open with the byte order mark, which is not part of its
// first line.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// The pieces the definition file is read in.
constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

void EntryDrives::take(std::string_view bytes) {
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        size_t piece = end == std::string_view::npos ? bytes.size() : end + 1;
        size_t room = kJudgedLine - std::min(line_.size(), kJudgedLine);
        line_.append(bytes.substr(0, std::min(piece, room)));
        bytes.remove_prefix(piece);
        if (end != std::string_view::npos) judge();
    }
}

void EntryDrives::finish() { judge(); }

void EntryDrives::judge() {
    std::string_view record = line_;
    if (!started_ && record.starts_with(kUtf8Bom)) record.remove_prefix(kUtf8Bom.size());
    started_ = true;
    uint16_t length = static_cast<uint16_t>(record.size());
    if (length > 0 && !holds_nul(record.data(), length)) {
        char text[kLineBufferSize];
        load_line_buffer(text, record.data(), length);
        merged_ = merged_ || selects_merged_menu(text);
        if (is_entry_line(text)) has_[ascii_upper(text[0]) - 'A'] = true;
    }
    line_.clear();
}

int start_drive(const DriveMap& drives, const EntryDrives& entries) {
    int current = drives.Current;
    if (entries.merged() || entries.has(current)) return current;
    // Only a drive below the count can be made current.
    int reach = std::min<int>(kDriveLetters, drives.Count);
    for (int d = 0; d < reach; ++d) {
        if (!drives.Folders[d].empty() && entries.has(d)) return d;
    }
    for (int d = 0; d < reach; ++d) {
        if (entries.has(d)) return d;
    }
    return current;
}

bool read_entry_drives(const std::string& path, EntryDrives* entries) {
    // Non-blocking, so that a FIFO no one writes to cannot hold the open.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[kReadChunk];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        ok = n >= 0;
        if (n <= 0) break;
        entries->take(std::string_view(buffer, static_cast<size_t>(n)));
    }
    close(fd);
    if (ok) entries->finish();
    return ok;
}
