/*
 * Makes a run's private folder and holds it through an open descriptor with an exclusive flock,
 * which tells other runs' sweeps that it is in use. make() fills the descriptors, name and
 * identity that unlink() and remove() work from. The destructor only closes descriptors, so files
 * must be unlinked and then remove() called before it.
 */
#include "kob-host/run/held_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "kob-host/records/language.h"
#include "kob-host/run/parent_folder.h"
#include "kob-host/run/stale_sweep.h"

namespace {

// The run folder's mode: the owner's alone.
constexpr mode_t kPrivateMode = 0700;
// How often a folder is made afresh when a sweep took it before its lock
// was held.
constexpr int kMakeAttempts = 8;

std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string failure(const std::string& path) { return path + ": " + system_error(errno); }

}  // namespace

// Compares device and inode, since the name may by now lead to another folder; a symbolic link
// fails S_ISDIR because it is not followed.
bool folder_still_there(int parent, const char* name, const struct stat& st) {
    struct stat now;
    return fstatat(parent, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(now.st_mode) && now.st_dev == st.st_dev &&
           now.st_ino == st.st_ino;
}

HeldFolder::~HeldFolder() {
    if (fd_ >= 0) close(fd_);
    if (parent_fd_ >= 0) close(parent_fd_);
}

void HeldFolder::unlink(const char* name) const {
    if (fd_ >= 0) unlinkat(fd_, name, 0);
}

void HeldFolder::remove() const {
    if (parent_fd_ >= 0 && !name_.empty() && folder_still_there(parent_fd_, name_.c_str(), stat_)) {
        // AT_REMOVEDIR takes only an empty folder, so one that still holds files stays.
        unlinkat(parent_fd_, name_.c_str(), AT_REMOVEDIR);
    }
}

bool HeldFolder::make(std::string* err) {
    std::string parent;
    parent_fd_ = open_parent_folder(&parent);
    if (parent_fd_ < 0) {
        *err = trf("--definition: cannot open %s", failure(parent).c_str());
        return false;
    }
    remove_stale_folders(parent_fd_);
    for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
        // Built anew for each attempt, because mkdtemp overwrites the trailing letters in place.
        std::string folder = parent + "/" + kRunFolderPrefix + std::to_string(getpid()) + kRunFolderLetters;
        if (mkdtemp(folder.data()) == nullptr) {
            *err = trf("--definition: cannot make a folder in %s", failure(parent).c_str());
            return false;
        }
        std::string name = base_name(folder);
        int fd = openat(parent_fd_, name.c_str(), kRunFolderFlags);
        if (fd < 0) {
            *err = trf("--definition: %s", failure(folder).c_str());
            return false;
        }
        // Another run's sweep may have taken the folder between mkdtemp
        // and the lock: it holds the lock, or has removed the folder.
        struct stat st;
        bool ours = fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 07777) == kPrivateMode;
        // The second fstat must follow the lock: a folder removed before it still opens and locks
        // here, but its link count is 0.
        if (ours && flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) {
            fd_ = fd;
            stat_ = st;
            name_ = name;
            path_ = folder;
            return true;
        }
        close(fd);
        // Only a lost race is tried again; a wrong owner or mode ends the attempts.
        if (!ours) {
            *err = trf("--definition: %s: is not a private folder of this user", folder.c_str());
            return false;
        }
    }
    *err = trf("--definition: cannot keep a folder in %s", parent.c_str());
    return false;
}
