#include "kob-host/run/run_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "kob-host/records/language.h"
#include "kob-host/run/line_reader.h"

namespace {

constexpr char kDefinitionExtension[] = "def";
// The piped definition's bytes, kept in the run folder for KOB to read, and
// the name a definition is placed under before it is renamed into place.
// Neither has an extension, so neither can be the program's name or its
// definition's.
constexpr char kPipedName[] = "piped";
constexpr char kNewName[] = "new";
constexpr mode_t kCopyMode = 0600;
// A definition that comes down a pipe is read once and kept; past this size
// it is refused, as a script is.
constexpr uint64_t kMaxPipedDefinition = 16 * 1024 * 1024;

std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string absolute(const std::string& path, const std::string& working_folder) {
    return path.starts_with('/') ? path : working_folder + "/" + path;
}

std::string failure(const std::string& path) { return path + ": " + system_error(errno); }

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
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

// The message format (its %s the path) that says the file at fd is not a
// regular file, and what it is instead.
const char* not_regular_message(const struct stat& st) {
    if (S_ISFIFO(st.st_mode)) return N_("%s: is a FIFO, not a regular file that KOB can read");
    if (S_ISCHR(st.st_mode)) return N_("%s: is a character device, not a regular file that KOB can read");
    if (S_ISBLK(st.st_mode)) return N_("%s: is a block device, not a regular file that KOB can read");
    if (S_ISSOCK(st.st_mode)) return N_("%s: is a socket, not a regular file that KOB can read");
    return N_("%s: is not a regular file that KOB can read");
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

// Removes the run's folder, then dies of the signal as it would have.
void on_crash(int sig) {
    RunFolder* active = ActiveRunFolder;
    if (active != nullptr) active->remove();
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void RunFolder::remove() {
    for (const std::string* name : {&program_name_, &definition_name_}) folder_.unlink(name->c_str());
    for (const char* name : {kPipedName, kNewName}) folder_.unlink(name);
    folder_.remove();
}

RunFolder::~RunFolder() {
    if (ActiveRunFolder == this) ActiveRunFolder = nullptr;
    remove();
}

void run_folder_remove_on_crash() {
    struct sigaction action = {};
    action.sa_handler = on_crash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : kCrashSignals) sigaction(sig, &action, nullptr);
}

bool RunFolder::make(const std::string& program_path, const std::string& definition,
                     const std::string& working_folder, std::vector<LeftOutLine>* left_out, std::string* err) {
    std::string name = base_name(program_path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        *err = trf("--definition: the program's name %s has no extension, so KOB cannot name its definition file",
                   name.c_str());
        return false;
    }
    program_name_ = name;
    definition_name_ = name.substr(0, dot + 1) + kDefinitionExtension;
    if (!folder_.make(err)) return false;
    ActiveRunFolder = this;
    argument_zero_ = folder_.path() + "/" + program_name_;
    definition_path_ = folder_.path() + "/" + definition_name_;
    if (symlinkat(absolute(program_path, working_folder).c_str(), folder_.fd(), program_name_.c_str()) != 0) {
        *err = trf("--definition: %s", failure(argument_zero_).c_str());
        return false;
    }
    if (place_definition(absolute(definition, working_folder), left_out, err)) return true;
    *err = trf("--definition %s: %s", definition.c_str(), err->c_str());
    return false;
}

void note_lines_kob_leaves_out_of(const std::string& path, std::vector<LeftOutLine>* left_out) {
    // Non-blocking, so that a FIFO no one writes to cannot hold the open.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        note_what_kob_leaves_out(fd, static_cast<uint64_t>(st.st_size), left_out);
    }
    close(fd);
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
        *err = trf("%s: is a folder, not a definition file", source.c_str());
    } else if (is_unnamed_pipe(fd, st)) {
        unread_ = false;
        source_.clear();  // read once: nothing to place again
        ok = keep_piped(fd, source, left_out, err);
    } else if (!S_ISREG(st.st_mode)) {
        *err = trf(not_regular_message(st), source.c_str());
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
    if (source_.empty() || folder_.fd() < 0) return false;
    struct stat st;
    bool there = stat(source_.c_str(), &st) == 0;
    if (there ? same_version(st, source_stat_) : gone_) return false;
    std::string source = source_;
    gone_ = false;
    if (place_definition(source, left_out, err)) return true;
    // KOB finds the file gone or unreadable, as the person left it; the
    // next change places it again.
    unlinkat(folder_.fd(), definition_name_.c_str(), 0);
    source_ = source;
    source_stat_ = {};
    gone_ = true;
    return true;
}

bool RunFolder::keep_piped(int fd, const std::string& source, std::vector<LeftOutLine>* left_out,
                           std::string* err) {
    std::string kept = folder_.path() + "/" + kPipedName;
    int out = openat(folder_.fd(), kPipedName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCopyMode);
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
        *err = trf("%s: larger than %llu bytes", source.c_str(), static_cast<unsigned long long>(kMaxPipedDefinition));
    } else if (got < 0) {
        *err = failure(source);
    } else {
        ok = place_regular(out, folder_.path() + "/" + kPipedName, total, left_out, err);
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
    unlinkat(folder_.fd(), kNewName, 0);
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
    unlinkat(folder_.fd(), kNewName, 0);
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
    if (symlinkat(source.c_str(), folder_.fd(), kNewName) == 0) return rename_into_place(err);
    *err = failure(definition_path_);
    return false;
}

bool RunFolder::rename_into_place(std::string* err) {
    if (renameat(folder_.fd(), kNewName, folder_.fd(), definition_name_.c_str()) == 0) return true;
    *err = failure(definition_path_);
    unlinkat(folder_.fd(), kNewName, 0);
    return false;
}

bool RunFolder::copy_lines(int fd, const std::string& source, uint64_t size, DefinitionReading reading,
                           ReadingJudge* judge, std::vector<LeftOutLine>* left_out, std::string* err) {
    int out = openat(folder_.fd(), kNewName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCopyMode);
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
