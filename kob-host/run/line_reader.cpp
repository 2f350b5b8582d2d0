/*
 * Waits with ppoll until there is input and then reads it, so that a stop signal ends the wait
 * with EINTR, and the caller's signal mask is put back on the way out.
 */
#include "kob-host/run/line_reader.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>

#include "kob-host/run/stop_signal.h"

ssize_t read_some(int fd, char* buf, size_t size) {
    sigset_t before;
    sigprocmask(SIG_SETMASK, nullptr, &before);
    sigset_t waiting = before;
    stop_signal_unhold(&waiting);
    stop_signal_hold();
    ssize_t got = -1;
    for (;;) {
        if (stop_signal() != 0) {
            errno = EINTR;
            break;
        }
        struct pollfd ready = {fd, POLLIN, 0};
        if (ppoll(&ready, 1, nullptr, &waiting) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got = read(fd, buf, size);
        if (got >= 0 || (errno != EINTR && errno != EAGAIN)) break;
    }
    // Putting the mask back can let a pending signal's handler run, which may change errno.
    int saved = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = saved;
    return got;
}
