// Reading the person's definition file: as much as a read gives while no
// stop signal has come, and the lines of a file a run of whole lines at a
// time, so that memory does not grow with the file and a line without end
// cannot take it.

#ifndef KOB_KOB_HOST_RUN_LINE_READER_H_
#define KOB_KOB_HOST_RUN_LINE_READER_H_

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "kob-host/run/definition_copy.h"

// The bytes read at a time.
inline constexpr size_t kReadChunk = 1024 * 1024;

// Reads up to size bytes of fd into buf, retrying when interrupted unless a stop
// signal came. Returns the bytes read, 0 at the end, -1 with errno (EINTR
// after a stop signal). The stop signals are held except inside ppoll, which
// releases them only while it waits: a signal that comes just before the wait
// still ends it, where a plain blocking read of a pipe would wait on for ever.
ssize_t read_some(int fd, char* buf, size_t size);

// Gives the lines of text to take, runs of them at a time, and each line
// longer than kMaxDefinitionLine to too_long instead.
template <typename Take, typename TooLong>
void take_short_lines(std::string_view text, const Take& take, const TooLong& too_long) {
    size_t run = 0;  // where the current run of short lines starts
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        if (end - at > kMaxDefinitionLine) {
            if (at > run) take(text.substr(run, at - run));
            too_long();
            run = end;
        }
        at = end;
    }
    if (run < text.size()) take(text.substr(run));
}

// Reads the first limit bytes of fd from its start, a run of whole lines at
// a time: each run goes to take, and each line longer than
// kMaxDefinitionLine goes, unread, to too_long. A last line without '\n' is
// a run of its own. Returns false with errno when a read fails.
template <typename Take, typename TooLong>
bool read_lines(int fd, uint64_t limit, const Take& take, const TooLong& too_long) {
    if (lseek(fd, 0, SEEK_SET) != 0) return false;
    std::string buf;
    bool skipping = false;  // within a line that was too long
    for (uint64_t left = limit;;) {
        // Grown by what is left to read, not a whole chunk: resize fills
        // what it adds, and a definition file is mostly far below 1 MB.
        size_t had = buf.size();
        size_t want = static_cast<size_t>(std::min<uint64_t>(kReadChunk, left));
        buf.resize(had + want);
        ssize_t got = want == 0 ? 0 : read_some(fd, buf.data() + had, want);
        if (got < 0) return false;
        buf.resize(had + static_cast<size_t>(got));
        left -= static_cast<uint64_t>(got);
        if (skipping) {
            size_t end = buf.find('\n');
            buf.erase(0, end == std::string::npos ? buf.size() : end + 1);
            skipping = end == std::string::npos;
        }
        size_t last = buf.rfind('\n');
        if (got == 0) last = buf.empty() ? std::string::npos : buf.size() - 1;
        if (last != std::string::npos) {
            take_short_lines(std::string_view(buf).substr(0, last + 1), take, too_long);
            buf.erase(0, last + 1);
        }
        if (buf.size() > kMaxDefinitionLine) {
            too_long();
            buf.clear();
            skipping = true;
        }
        if (got == 0) return true;
    }
}

#endif  // KOB_KOB_HOST_RUN_LINE_READER_H_
