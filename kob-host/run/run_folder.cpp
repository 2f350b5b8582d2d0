#include "kob-host/run/run_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the folder goes: $TMPDIR when it is absolute and at most
// kMaxTemporaryFolder bytes long, else /tmp. KOB takes a definition path of
// at most 79 bytes; a short temporary folder leaves room for the run's own
// folder and any usual program name.
constexpr char kFallbackTemporaryFolder[] = "/tmp";
constexpr size_t kMaxTemporaryFolder = 32;
constexpr char kFolderTemplate[] = "/kob-XXXXXX";
constexpr char kDefinitionExtension[] = "def";
constexpr mode_t kCopyMode = 0600;

std::string temporary_folder() {
    const char* tmpdir = getenv("TMPDIR");
    if (tmpdir != nullptr && tmpdir[0] == '/' && strlen(tmpdir) <= kMaxTemporaryFolder) return tmpdir;
    return kFallbackTemporaryFolder;
}

std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string absolute(const std::string& path, const std::string& working_folder) {
    return path.starts_with('/') ? path : working_folder + "/" + path;
}

std::string failure(const std::string& path) { return path + ": " + strerror(errno); }

bool read_all(const std::string& path, std::string* out, std::string* err) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *err = failure(path);
        return false;
    }
    struct stat st;
    bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (folder) *err = path + ": is a folder, not a definition file";
    char buf[65536];
    ssize_t got = 0;
    while (!folder && (got = read(fd, buf, sizeof buf)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        out->append(buf, static_cast<size_t>(got));
    }
    if (got < 0) *err = failure(path);
    close(fd);
    return !folder && got == 0;
}

bool write_all(const std::string& path, const std::string& bytes, std::string* err) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kCopyMode);
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) break;
        if (n > 0) done += static_cast<size_t>(n);
    }
    bool ok = fd >= 0 && done == bytes.size();
    if (!ok) *err = failure(path);
    if (fd >= 0 && close(fd) != 0 && ok) {
        *err = failure(path);
        ok = false;
    }
    return ok;
}

}  // namespace

RunFolder::~RunFolder() {
    for (const std::string& entry : made_) unlink(entry.c_str());
    if (!folder_.empty()) rmdir(folder_.c_str());
}

bool RunFolder::make(const std::string& program_path, const std::string& definition,
                     const std::string& working_folder, std::vector<LeftOutLine>* left_out, std::string* err) {
    std::string name = base_name(program_path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        *err = "--definition: the program's name " + name + " has no extension, so KOB cannot name its definition file";
        return false;
    }
    std::string folder = temporary_folder() + kFolderTemplate;
    if (mkdtemp(folder.data()) == nullptr) {
        *err = "--definition: cannot make a folder in " + failure(temporary_folder());
        return false;
    }
    folder_ = folder;
    argument_zero_ = folder_ + "/" + name;
    definition_path_ = folder_ + "/" + name.substr(0, dot + 1) + kDefinitionExtension;
    made_.push_back(argument_zero_);
    if (symlink(absolute(program_path, working_folder).c_str(), argument_zero_.c_str()) != 0) {
        *err = "--definition: " + failure(argument_zero_);
        return false;
    }
    if (place_definition(absolute(definition, working_folder), left_out, err)) return true;
    *err = std::string("--definition ") + definition + ": " + *err;
    return false;
}

bool RunFolder::place_definition(const std::string& source, std::vector<LeftOutLine>* left_out,
                                 std::string* err) {
    std::string bytes;
    if (!read_all(source, &bytes, err)) return false;
    made_.push_back(definition_path_);
    if (is_utf8_definition(bytes)) return write_all(definition_path_, definition_to_cp932(bytes, left_out), err);
    if (symlink(source.c_str(), definition_path_.c_str()) == 0) return true;
    *err = failure(definition_path_);
    return false;
}
