#include "kob/definition_change.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "kob-host/records/language.h"
#include "kob/add_entry.h"
#include "kob/command_line.h"
#include "kob/removed_on_signal.h"

namespace {

// A new file's name before it is renamed over the definition file: "." and
// the file's name, this mark, then mkostemp's six characters, so that the
// next change can tell a copy that a kill left behind.
constexpr char kNewFileMark[] = ".kob-add-";
constexpr char kNewFileUnique[] = "XXXXXX";
// The pieces the definition file is copied in.
constexpr size_t kCopyChunk = 64 * 1024;
// The folders on the way to a new definition file, less the umask.
constexpr mode_t kFolderMode = 0755;
// The bits of a file's mode that fchmod sets.
constexpr mode_t kPermissionBits = 07777;

// --- paths ---------------------------------------------------------------

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string failure(const char* format, const std::string& path) { return trf(format, path.c_str(), strerror(errno)); }

// Says that path is a link to nothing.
std::string link_to_nothing(const std::string& path) {
    char to[PATH_MAX];
    ssize_t n = readlink(path.c_str(), to, sizeof to - 1);
    to[n > 0 ? n : 0] = '\0';
    return trf("%s is a link to %s, which does not exist", path.c_str(), to);
}

// Makes every folder on the way to path, as "mkdir -p" does. Returns false
// with a message that names the folder at fault: one that cannot be made
// (its own folder cannot be written), a file, a link to nothing.
bool make_folders_to(const std::string& path, std::string* err) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), kFolderMode) == 0) continue;
        struct stat st;
        if (errno != EEXIST) {
            *err = failure("cannot make the folder %s: %s", folder);
        } else if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            continue;
        } else if (lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && errno == ENOENT) {
            *err = link_to_nothing(folder);
        } else {
            *err = trf("%s is not a folder", folder.c_str());
        }
        return false;
    }
    return true;
}

std::string working_folder() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// --- the new file ----------------------------------------------------------

// The new file written beside the definition file, renamed over it by put()
// and removed when it is not.
class NewFile {
  public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // Makes it beside target, with old's owner, group and mode, or with a
    // new file's mode when old is null.
    bool start(const std::string& target, const struct stat* old, std::string* err);
    int fd() const { return fd_; }
    // Puts it in target's place and syncs the folder.
    bool put(const std::string& target, std::string* err);

  private:
    std::string path_;
    int fd_ = -1;
    bool made_ = false;  // path_ names it
};

NewFile::~NewFile() {
    if (fd_ >= 0) close(fd_);
    if (!made_) return;
    StopSignalsHeld held;
    unlink(path_.c_str());
    keep_on_signal(kNewFileSlot);
}

mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return kNewDefinitionMode & ~mask;
}

bool NewFile::start(const std::string& target, const struct stat* old, std::string* err) {
    path_ = folder_of(target) + "/." + name_of(target) + kNewFileMark + kNewFileUnique;
    {
        StopSignalsHeld held;
        fd_ = mkostemp(path_.data(), O_CLOEXEC);
        made_ = fd_ >= 0;
        if (made_) remove_on_signal(kNewFileSlot, path_);
    }
    if (!made_) {
        *err = failure("cannot write %s: %s", target);
        return false;
    }
    bool other_owner = old != nullptr && (old->st_uid != geteuid() || old->st_gid != getegid());
    if (other_owner && fchown(fd_, old->st_uid, old->st_gid) != 0) {
        *err = failure("cannot keep the owner and group of %s: %s", target);
        return false;
    }
    if (fchmod(fd_, old != nullptr ? old->st_mode & kPermissionBits : new_file_mode()) != 0) {
        *err = failure("cannot write %s: %s", target);
        return false;
    }
    return true;
}

bool NewFile::put(const std::string& target, std::string* err) {
    bool synced = fsync(fd_) == 0;
    bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed) {
        *err = failure("cannot write %s: %s", target);
        return false;
    }
    {
        StopSignalsHeld held;
        if (rename(path_.c_str(), target.c_str()) != 0) {
            *err = failure("cannot write %s: %s", target);
            return false;
        }
        made_ = false;
        keep_on_signal(kNewFileSlot);
    }
    int folder = open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A file system that cannot sync a folder (EINVAL) has nothing to sync.
    bool folder_synced = folder >= 0 && (fsync(folder) == 0 || errno == EINVAL);
    if (!folder_synced) *err = failure("cannot write %s: %s", folder_of(target));
    if (folder >= 0) close(folder);
    return folder_synced;
}

// Removes the new files that a kill left beside target: the ones of this
// user, named as NewFile names them. Only a holder of target's lock calls
// it, so no live change is writing one.
void remove_left_new_files(const std::string& target) {
    std::string prefix = "." + name_of(target) + kNewFileMark;
    size_t length = prefix.size() + sizeof kNewFileUnique - 1;
    DIR* folder = opendir(folder_of(target).c_str());
    if (folder == nullptr) return;
    while (const struct dirent* entry = readdir(folder)) {
        std::string_view name = entry->d_name;
        struct stat st;
        if (name.size() != length || !name.starts_with(prefix)) continue;
        if (fstatat(dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid()) {
            unlinkat(dirfd(folder), entry->d_name, 0);
        }
    }
    closedir(folder);
}

// --- the change ------------------------------------------------------------

// Checks that the definition file open at fd may be rewritten: a regular
// file, writable, with no other name. Fills *st.
bool check_rewritable(int fd, const std::string& target, struct stat* st, std::string* err) {
    if (fstat(fd, st) != 0) {
        *err = failure("cannot read %s: %s", target);
    } else if (!S_ISREG(st->st_mode)) {
        *err = trf("cannot read %s: %s", target.c_str(), tr("not a regular file"));
    } else if ((st->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
               faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        *err = trf("%s is read-only", target.c_str());
    } else if (st->st_nlink > 1) {
        *err = trf("%s has other names (hard links), which a rewrite would leave with the old text; "
                   "add the line with kob --edit",
                   target.c_str());
    } else {
        return true;
    }
    return false;
}

// Copies the definition file at in to out, then the tail that appends entry.
bool copy_with_entry(int in, int out, const std::string& target, const std::string& entry,
                     const std::string& added, std::string* err) {
    DefinitionTail tail;
    char buffer[kCopyChunk];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *err = failure("cannot read %s: %s", target);
            return false;
        }
        if (n == 0) break;
        std::string_view bytes(buffer, static_cast<size_t>(n));
        tail.take(bytes);
        if (!write_all(out, bytes)) {
            *err = failure("cannot write %s: %s", target);
            return false;
        }
    }
    std::string bytes, why;
    if (!tail.tail(entry, &bytes, &why)) {
        *err = trf("cannot add %s: %s", added.c_str(), why.c_str());
        return false;
    }
    if (write_all(out, bytes)) return true;
    *err = failure("cannot write %s: %s", target);
    return false;
}

// Writes the starter for target to out, then the entry.
bool starter_with_entry(int out, const std::string& target, const std::string& entry, std::string* err) {
    std::string text = starter_definition(target), bytes;
    if (!append_entry(text, entry, &bytes, err)) return false;
    if (write_all(out, bytes)) return true;
    *err = failure("cannot write %s: %s", target);
    return false;
}

}  // namespace

bool definition_target(const std::string& path, std::string* target, std::string* err) {
    struct stat st;
    char real[PATH_MAX];
    if (lstat(path.c_str(), &st) == 0) {
        if (realpath(path.c_str(), real) != nullptr) {
            *target = real;
            return true;
        }
        if (!S_ISLNK(st.st_mode) || errno != ENOENT) {
            *err = failure("cannot read %s: %s", path);
            return false;
        }
        *err = link_to_nothing(path);
        return false;
    }
    if (errno != ENOENT) {
        *err = failure("cannot read %s: %s", path);
        return false;
    }
    std::string absolute = path.starts_with("/") ? path : working_folder() + "/" + path;
    std::string folder = folder_of(absolute);
    if (!make_folders_to(absolute, err)) return false;
    if (realpath(folder.c_str(), real) == nullptr) {
        *err = failure("cannot write %s: %s", absolute);
        return false;
    }
    *target = (std::string(real) == "/" ? "" : std::string(real)) + "/" + name_of(absolute);
    return true;
}

bool write_starter(const std::string& target, std::string* err) {
    DefinitionLock lock;
    if (!lock.take(target, kLockWaitMs, err)) return false;
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewDefinitionMode);
    if (fd < 0 && errno == EEXIST) return true;
    bool ok = fd >= 0 && write_all(fd, starter_definition(target));
    if (!ok) *err = failure("cannot write a starter at %s: %s", target);
    if (fd >= 0 && close(fd) != 0 && ok) {
        *err = failure("cannot write a starter at %s: %s", target);
        ok = false;
    }
    return ok;
}

bool add_to_definition(const std::string& target, const std::string& entry, const std::string& added,
                       std::string* err) {
    // A file-size limit makes a write fail, rather than end kob with the
    // new file left behind.
    signal(SIGXFSZ, SIG_IGN);
    DefinitionLock lock;
    if (!lock.take(target, kLockWaitMs, err)) return false;
    remove_left_new_files(target);
    int in = open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0 && errno != ENOENT) {
        *err = failure("cannot read %s: %s", target);
        return false;
    }
    struct stat st;
    if (in >= 0 && !check_rewritable(in, target, &st, err)) {
        close(in);
        return false;
    }
    NewFile replacement;
    bool ok = replacement.start(target, in >= 0 ? &st : nullptr, err) &&
              (in >= 0 ? copy_with_entry(in, replacement.fd(), target, entry, added, err)
                       : starter_with_entry(replacement.fd(), target, entry, err)) &&
              replacement.put(target, err);
    if (in >= 0) close(in);
    return ok;
}
