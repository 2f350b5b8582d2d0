#include "kob/definition_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "kob-host/records/language.h"
#include "kob/removed_on_signal.h"

namespace {

// The lock file's name: the definition file's, and this.
constexpr char kLockSuffix[] = ".lock";
// How often a wait for the lock looks again.
constexpr long kLockPollNs = 10 * 1000 * 1000;
// The owner's read and write, which the lock file always gives.
constexpr mode_t kLockOwnerMode = S_IRUSR | S_IWUSR;

std::string failure(const char* format, const std::string& path) { return trf(format, path.c_str(), strerror(errno)); }

// The lock file's mode for a definition file of mode definition: read and
// write for the owner, and for the group and the others where they may
// write the definition file.
mode_t lock_mode(mode_t definition) {
    mode_t mode = kLockOwnerMode;
    if (definition & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
    if (definition & S_IWOTH) mode |= S_IROTH | S_IWOTH;
    return mode;
}

// Gives a lock file just made the definition file's owner and group (as
// root makes it in another's folder) and its mode, as far as kob may.
void give_lock_file(int fd, const std::string& target) {
    struct stat st;
    mode_t definition = 0;
    if (stat(target.c_str(), &st) == 0) {
        definition = st.st_mode;
        if (st.st_uid != geteuid() || st.st_gid != getegid()) (void)!fchown(fd, st.st_uid, st.st_gid);
    }
    fchmod(fd, lock_mode(definition));
}

// Opens the lock file, making it when there is none. Returns -1 with a
// message, or with *gone set and no message when its holder removed it
// between the two tries.
int open_lock_file(const std::string& path, const std::string& target, bool* gone, std::string* err) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kLockOwnerMode);
    if (fd >= 0) {
        give_lock_file(fd, target);
        return fd;
    }
    if (errno == EEXIST) {
        fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        *gone = fd < 0 && errno == ENOENT;
    }
    struct stat st;
    if (fd < 0) {
        if (!*gone) *err = failure("cannot lock %s: %s", path);
    } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *err = trf("cannot lock %s: %s", path.c_str(), tr("not a regular file"));
        close(fd);
        fd = -1;
    }
    return fd;
}

double seconds_now() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Takes the flock of fd, looking again until the deadline (seconds_now()).
// Returns 0, else the errno: EWOULDBLOCK when the deadline passed.
int flock_by(int fd, double deadline) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || seconds_now() >= deadline) return errno;
        const struct timespec pause = {0, kLockPollNs};
        nanosleep(&pause, nullptr);
    }
    return 0;
}

// True while path names the file open at fd.
bool names_file(const std::string& path, int fd) {
    struct stat held, named;
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

bool DefinitionLock::take(const std::string& target, int wait_ms, std::string* err) {
    release();
    std::string path = target + kLockSuffix;
    double deadline = seconds_now() + wait_ms / 1000.0;
    for (;;) {
        bool gone = false;
        int fd = open_lock_file(path, target, &gone, err);
        if (fd < 0 && !gone) return false;
        int why = fd < 0 ? 0 : flock_by(fd, deadline);
        if (fd >= 0 && why == 0 && names_file(path, fd)) {
            StopSignalsHeld held;
            path_ = path;
            fd_ = fd;
            remove_on_signal(kLockFileSlot, path_);
            return true;
        }
        if (fd >= 0) close(fd);
        if (why != 0 && why != EWOULDBLOCK) {
            errno = why;
            *err = failure("cannot lock %s: %s", path);
            return false;
        }
        if (why == EWOULDBLOCK || seconds_now() >= deadline) {
            *err = trf("another kob has held the lock %s for %d s; try again once it is done", path.c_str(),
                       wait_ms / 1000);
            return false;
        }
    }
}

void DefinitionLock::release() {
    if (fd_ < 0) return;
    {
        StopSignalsHeld held;
        unlink(path_.c_str());
        keep_on_signal(kLockFileSlot);
    }
    close(fd_);
    fd_ = -1;
}
