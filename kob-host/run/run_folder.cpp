#include "kob-host/run/run_folder.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "kob-host/run/stop_signal.h"

namespace {

// Where the folder goes: $XDG_RUNTIME_DIR (the user's own, cleared at
// logout), else $TMPDIR, each when it is absolute, at most
// kMaxTemporaryFolder bytes long, and private (see open_private_folder),
// else /tmp, whose sticky bit keeps others from renaming or removing what
// we make there. KOB takes a definition path of at most 79 bytes; a short
// temporary folder leaves room for the run's own folder and any usual
// program name.
constexpr char kFallbackTemporaryFolder[] = "/tmp";
constexpr size_t kMaxTemporaryFolder = 32;
// The run folder's name: the prefix, the owner's pid, and mkdtemp's letters.
constexpr char kFolderPrefix[] = "kob-";
constexpr char kFolderLetters[] = "-XXXXXX";
constexpr char kDefinitionExtension[] = "def";
// The piped definition's bytes, kept in the run folder for KOB to read, and
// the name a definition is placed under before it is renamed into place.
// Neither has an extension, so neither can be the program's name or its
// definition's.
constexpr char kPipedName[] = "piped";
constexpr char kNewName[] = "new";
constexpr mode_t kCopyMode = 0600;
// The run folder's mode: the owner's alone.
constexpr mode_t kPrivateMode = 0700;
// The bits that let someone other than the owner change a folder.
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
// How often a folder is made afresh when a sweep took it before its lock
// was held.
constexpr int kMakeAttempts = 8;
// A definition that comes down a pipe is read once and kept; past this size
// it is refused, as a script is.
constexpr uint64_t kMaxPipedDefinition = 16 * 1024 * 1024;
// The bytes read at a time.
constexpr size_t kReadChunk = 1024 * 1024;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string absolute(const std::string& path, const std::string& working_folder) {
    return path.starts_with('/') ? path : working_folder + "/" + path;
}

std::string failure(const std::string& path) { return path + ": " + strerror(errno); }

// Opens the folder at path when it is our user's own and nobody else may
// write to it (as ssh-agent and systemd ask of theirs); -1 otherwise.
int open_private_folder(const char* path) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    if (st.st_uid == geteuid() && (st.st_mode & kOthersWrite) == 0) return fd;
    close(fd);
    return -1;
}

// Opens the folder that the run folder goes in, and names its path in
// *path; -1 with errno when even /tmp cannot be opened.
int open_temporary_folder(std::string* path) {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* folder = getenv(name);
        if (folder == nullptr || folder[0] != '/' || strlen(folder) > kMaxTemporaryFolder) continue;
        int fd = open_private_folder(folder);
        if (fd < 0) continue;
        *path = folder;
        return fd;
    }
    *path = kFallbackTemporaryFolder;
    return open(kFallbackTemporaryFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// True when name has the shape of a run folder's: the prefix, a pid, and
// mkdtemp's letters.
bool is_run_folder_name(const char* name) {
    size_t prefix = strlen(kFolderPrefix);
    if (strncmp(name, kFolderPrefix, prefix) != 0) return false;
    const char* digits = name + prefix;
    const char* end = digits;
    while (isdigit(static_cast<unsigned char>(*end))) ++end;
    return end != digits && *end == '-' && strlen(end) == strlen(kFolderLetters);
}

// The names of the entries in the folder fd, without "." and "..".
std::vector<std::string> folder_entries(int fd) {
    std::vector<std::string> names;
    int listed = dup(fd);
    DIR* dir = listed < 0 ? nullptr : fdopendir(listed);
    if (dir == nullptr) {
        if (listed >= 0) close(listed);
        return names;
    }
    rewinddir(dir);
    while (const struct dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

// True when name in parent is still the folder that st describes.
bool still_there(int parent, const char* name, const struct stat& st) {
    struct stat now;
    return fstatat(parent, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(now.st_mode) && now.st_dev == st.st_dev &&
           now.st_ino == st.st_ino;
}

// Removes the run folder name in parent when it is our user's and no run
// holds its lock. It is opened without following a link and emptied
// through its descriptor, so a folder swapped for a link, or moved, sends
// nothing elsewhere. A run folder holds no folders.
void remove_if_stale(int parent, const char* name) {
    int fd = openat(parent, name, kFolderFlags);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        for (const std::string& entry : folder_entries(fd)) unlinkat(fd, entry.c_str(), 0);
        if (still_there(parent, name, st)) unlinkat(parent, name, AT_REMOVEDIR);
    }
    close(fd);
}

// Removes the run folders in parent that this user's earlier runs left
// behind when they were killed outright: those whose lock nobody holds. A
// live run holds its folder's lock, wherever its pid is counted.
void remove_stale_folders(int parent) {
    for (const std::string& name : folder_entries(parent)) {
        if (is_run_folder_name(name.c_str())) remove_if_stale(parent, name.c_str());
    }
}

// Reads up to size bytes of fd into buf, retrying when interrupted unless a stop
// signal came. Returns the bytes read, 0 at the end, -1 with errno (EINTR
// after a stop signal). The stop signals are held except inside ppoll, which
// releases them only while it waits: a signal that comes just before the wait
// still ends it, where a plain blocking read of a pipe would wait on for ever.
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
    int saved = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = saved;
    return got;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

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
        size_t had = buf.size();
        buf.resize(had + kReadChunk);
        ssize_t got = left == 0 ? 0 : read_some(fd, buf.data() + had, std::min<uint64_t>(kReadChunk, left));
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

// True for the notes of lines that KOB will leave out though they are
// KOB's to read.
bool is_left_out_by_kob(const LeftOutLine& line) {
    return line.Why == LeftOutWhy::PathTooLong || line.Why == LeftOutWhy::CommaInPath ||
           line.Why == LeftOutWhy::HoldsNul;
}

// Names the lines among the first size bytes of the CP932 file fd that KOB
// will leave out. Returns false with errno when a read fails.
bool note_what_kob_leaves_out(int fd, uint64_t size, std::vector<LeftOutLine>* left_out) {
    size_t number = 1;
    return read_lines(
        fd, size, [&](std::string_view lines) { number = note_lines_kob_leaves_out(lines, number, left_out); },
        [&] { ++number; });
}

// What the file at fd is, for a message: the kinds that are not regular
// files.
const char* kind_of(const struct stat& st) {
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode)) return "a character device";
    if (S_ISBLK(st.st_mode)) return "a block device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

// True when fd is a pipe with no name, as a shell's process substitution
// "<(...)" gives: its /proc link names no path.
bool is_unnamed_pipe(int fd, const struct stat& st) {
    if (!S_ISFIFO(st.st_mode)) return false;
    char target[64];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 && strncmp(target, "pipe:", 5) == 0;
}

// The folder of the run in progress, for the crash handler.
RunFolder* volatile ActiveRunFolder = nullptr;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

}  // namespace

void RunFolder::remove() {
    if (folder_fd_ >= 0) {
        for (const std::string* name : {&program_name_, &definition_name_}) unlinkat(folder_fd_, name->c_str(), 0);
        for (const char* name : {kPipedName, kNewName}) unlinkat(folder_fd_, name, 0);
    }
    if (parent_fd_ >= 0 && !folder_name_.empty() && still_there(parent_fd_, folder_name_.c_str(), folder_stat_)) {
        unlinkat(parent_fd_, folder_name_.c_str(), AT_REMOVEDIR);
    }
}

RunFolder::~RunFolder() {
    if (ActiveRunFolder == this) ActiveRunFolder = nullptr;
    remove();
    // The lock goes with the folder's descriptor, once the folder is gone.
    if (folder_fd_ >= 0) close(folder_fd_);
    if (parent_fd_ >= 0) close(parent_fd_);
}

namespace {

// Removes the run's folder, then dies of the signal as it would have.
void on_crash(int sig) {
    RunFolder* active = ActiveRunFolder;
    if (active != nullptr) active->remove();
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void run_folder_remove_on_crash() {
    struct sigaction action = {};
    action.sa_handler = on_crash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : kCrashSignals) sigaction(sig, &action, nullptr);
}

bool RunFolder::make_folder(std::string* err) {
    std::string parent;
    parent_fd_ = open_temporary_folder(&parent);
    if (parent_fd_ < 0) {
        *err = "--definition: cannot open " + failure(parent);
        return false;
    }
    remove_stale_folders(parent_fd_);
    for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
        std::string folder = parent + "/" + kFolderPrefix + std::to_string(getpid()) + kFolderLetters;
        if (mkdtemp(folder.data()) == nullptr) {
            *err = "--definition: cannot make a folder in " + failure(parent);
            return false;
        }
        std::string name = base_name(folder);
        int fd = openat(parent_fd_, name.c_str(), kFolderFlags);
        if (fd < 0) {
            *err = "--definition: " + failure(folder);
            return false;
        }
        // Another run's sweep may have taken the folder between mkdtemp
        // and the lock: it holds the lock, or has removed the folder.
        struct stat st;
        bool ours = fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 07777) == kPrivateMode;
        if (ours && flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) {
            folder_fd_ = fd;
            folder_stat_ = st;
            folder_name_ = name;
            folder_ = folder;
            return true;
        }
        close(fd);
        if (!ours) {
            *err = "--definition: " + folder + ": is not a private folder of this user";
            return false;
        }
    }
    *err = "--definition: cannot keep a folder in " + parent;
    return false;
}

bool RunFolder::make(const std::string& program_path, const std::string& definition,
                     const std::string& working_folder, std::vector<LeftOutLine>* left_out, std::string* err) {
    std::string name = base_name(program_path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        *err = "--definition: the program's name " + name + " has no extension, so KOB cannot name its definition file";
        return false;
    }
    program_name_ = name;
    definition_name_ = name.substr(0, dot + 1) + kDefinitionExtension;
    if (!make_folder(err)) return false;
    ActiveRunFolder = this;
    argument_zero_ = folder_ + "/" + program_name_;
    definition_path_ = folder_ + "/" + definition_name_;
    if (symlinkat(absolute(program_path, working_folder).c_str(), folder_fd_, program_name_.c_str()) != 0) {
        *err = "--definition: " + failure(argument_zero_);
        return false;
    }
    if (place_definition(absolute(definition, working_folder), left_out, err)) return true;
    *err = std::string("--definition ") + definition + ": " + *err;
    return false;
}

bool RunFolder::place_definition(const std::string& source, std::vector<LeftOutLine>* left_out,
                                 std::string* err) {
    // Non-blocking, so that a FIFO no one writes to cannot hold the open.
    int fd = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    unread_ = true;
    if (fd < 0) {
        *err = failure(source);
        return false;
    }
    struct stat st;
    bool ok = false;
    if (fstat(fd, &st) != 0) {
        *err = failure(source);
    } else if (S_ISDIR(st.st_mode)) {
        *err = source + ": is a folder, not a definition file";
    } else if (is_unnamed_pipe(fd, st)) {
        unread_ = false;
        source_.clear();  // read once: nothing to place again
        ok = keep_piped(fd, source, left_out, err);
    } else if (!S_ISREG(st.st_mode)) {
        *err = source + ": is " + kind_of(st) + ", not a regular file that KOB can read";
    } else {
        unread_ = false;
        source_ = source;
        source_stat_ = st;
        ok = place_regular(fd, source, static_cast<uint64_t>(st.st_size), left_out, err);
    }
    close(fd);
    return ok;
}

namespace {

// True when two stats of a file describe the same file with the same
// contents, as far as a stat can tell: a write changes the times, a
// rename over it the file.
bool same_version(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

bool RunFolder::refresh(std::vector<LeftOutLine>* left_out, std::string* err) {
    if (source_.empty() || folder_fd_ < 0) return false;
    struct stat st;
    bool there = stat(source_.c_str(), &st) == 0;
    if (there ? same_version(st, source_stat_) : gone_) return false;
    std::string source = source_;
    gone_ = false;
    if (place_definition(source, left_out, err)) return true;
    // KOB finds the file gone or unreadable, as the person left it; the
    // next change places it again.
    unlinkat(folder_fd_, definition_name_.c_str(), 0);
    source_ = source;
    source_stat_ = {};
    gone_ = true;
    return true;
}

bool RunFolder::keep_piped(int fd, const std::string& source, std::vector<LeftOutLine>* left_out,
                           std::string* err) {
    std::string kept = folder_ + "/" + kPipedName;
    int out = openat(folder_fd_, kPipedName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCopyMode);
    if (out < 0) {
        *err = failure(kept);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::vector<char> buf(kReadChunk);
    uint64_t total = 0;
    ssize_t got;
    bool wrote = true;
    while (wrote && total <= kMaxPipedDefinition && (got = read_some(fd, buf.data(), buf.size())) > 0) {
        total += static_cast<uint64_t>(got);
        wrote = write_all(out, std::string_view(buf.data(), static_cast<size_t>(got)));
    }
    bool ok = false;
    if (!wrote) {
        *err = failure(kept);
    } else if (total > kMaxPipedDefinition) {
        *err = source + ": larger than " + std::to_string(kMaxPipedDefinition) + " bytes";
    } else if (got < 0) {
        *err = failure(source);
    } else {
        ok = place_regular(out, folder_ + "/" + kPipedName, total, left_out, err);
    }
    close(out);
    return ok;
}

bool RunFolder::place_regular(int fd, const std::string& source, uint64_t size, std::vector<LeftOutLine>* left_out,
                              std::string* err) {
    // A file that needs a copy is most often UTF-8, so the pass that judges
    // the reading makes the UTF-8 copy at once; a file that turns out to
    // read otherwise is placed afresh. Each is placed under kNewName, then
    // renamed over the definition, so KOB never reads half of one.
    unlinkat(folder_fd_, kNewName, 0);
    ReadingJudge judge;
    std::vector<LeftOutLine> utf8_left_out;
    if (!copy_lines(fd, source, size, DefinitionReading::Utf8, &judge, &utf8_left_out, err)) return false;
    if (!judge.certain()) {
        judge = ReadingJudge();
        if (!read_lines(fd, size, [&](std::string_view lines) { judge.lines(lines); }, [] {})) {
            *err = failure(source);
            return false;
        }
    }
    DefinitionReading reading = judge.reading();
    if (reading == DefinitionReading::Utf8) {
        left_out->insert(left_out->end(), utf8_left_out.begin(), utf8_left_out.end());
        return rename_into_place(err);
    }
    unlinkat(folder_fd_, kNewName, 0);
    if (reading == DefinitionReading::Cp932 && judge.not_cp932() > 0) {
        return copy_lines(fd, source, size, reading, nullptr, left_out, err) && rename_into_place(err);
    }
    // KOB reads the file itself: the lines it will leave out are named all
    // the same, as a copy's are. An ASCII file reads alike as UTF-8.
    if (reading == DefinitionReading::Ascii) {
        std::copy_if(utf8_left_out.begin(), utf8_left_out.end(), std::back_inserter(*left_out), is_left_out_by_kob);
    } else if (!note_what_kob_leaves_out(fd, size, left_out)) {
        *err = failure(source);
        return false;
    }
    if (symlinkat(source.c_str(), folder_fd_, kNewName) == 0) return rename_into_place(err);
    *err = failure(definition_path_);
    return false;
}

bool RunFolder::rename_into_place(std::string* err) {
    if (renameat(folder_fd_, kNewName, folder_fd_, definition_name_.c_str()) == 0) return true;
    *err = failure(definition_path_);
    unlinkat(folder_fd_, kNewName, 0);
    return false;
}

bool RunFolder::copy_lines(int fd, const std::string& source, uint64_t size, DefinitionReading reading,
                           ReadingJudge* judge, std::vector<LeftOutLine>* left_out, std::string* err) {
    int out = openat(folder_fd_, kNewName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCopyMode);
    if (out < 0) {
        *err = failure(definition_path_);
        return false;
    }
    DefinitionCopier copier(reading);
    std::string copy;
    bool wrote = true;
    // The size as it was at the start: a file that grows while it is read
    // is taken as it was.
    bool read_ok = read_lines(
        fd, size,
        [&](std::string_view lines) {
            copy.clear();
            bool utf8 = copier.lines(lines, &copy, left_out);
            if (judge != nullptr && utf8) judge->utf8_lines(lines);
            if (judge != nullptr && !utf8) judge->lines(lines);
            wrote = wrote && write_all(out, copy);
        },
        [&] { copier.too_long(left_out); });
    if (!read_ok) *err = failure(source);
    if (read_ok && !wrote) *err = failure(definition_path_);
    if (close(out) != 0 && read_ok && wrote) {
        *err = failure(definition_path_);
        wrote = false;
    }
    return read_ok && wrote;
}
