#include "kob-host/terminal/frame_batch.h"

#include <errno.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Room for a full screen of 80 x 24 with every cell's attributes changed,
// several times over; a bigger frame goes out in more writes.
constexpr size_t kBatchBytes = 64 * 1024;

// The open batch: the descriptor gathered for (-1 for none) and its bytes.
// Plain static storage: write may be called anywhere, and allocates nothing.
int gBatchFd = -1;
size_t gBatched = 0;
char gBatch[kBatchBytes];

ssize_t system_write(int fd, const void* buf, size_t count) {
    return syscall(SYS_write, fd, buf, count);
}

// Writes the gathered bytes, all of them unless the terminal fails.
void send_batch() {
    size_t sent = 0;
    while (sent < gBatched) {
        ssize_t n = system_write(gBatchFd, gBatch + sent, gBatched - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    gBatched = 0;
}

}  // namespace

void frame_batch_begin(int fd) {
    gBatchFd = fd;
    gBatched = 0;
}

void frame_batch_end() {
    int saved = errno;
    send_batch();
    gBatchFd = -1;
    errno = saved;
}

// The write every caller outside the C library reaches, curses among them.
extern "C" ssize_t write(int fd, const void* buf, size_t count) {
    if (fd < 0 || fd != gBatchFd) return system_write(fd, buf, count);
    if (gBatched + count > kBatchBytes) send_batch();
    if (count > kBatchBytes) return system_write(fd, buf, count);
    memcpy(gBatch + gBatched, buf, count);
    gBatched += count;
    return static_cast<ssize_t>(count);
}
