// kob: KOB on the person's own definition file, under kob-host.

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kob-host/link/child.h"
#include "kob-host/options.h"
#include "kob/command_line.h"

namespace {

constexpr char kHostName[] = "kob-host";
// The folders on the way to the starter file, and the file itself.
constexpr mode_t kFolderMode = 0755;
constexpr mode_t kStarterMode = 0644;

int fail(int code, const std::string& why) {
    fprintf(stderr, "kob: %s\n", why.c_str());
    return code;
}

// The home folder: $HOME, else the password file's.
const char* home_folder() {
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    const struct passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_dir : nullptr;
}

// Makes every folder on the way to path, as "mkdir -p" does.
bool make_folders_to(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (mkdir(path.substr(0, slash).c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Writes the starter at path, never over a file that is there.
bool write_starter(const std::string& path, std::string* err) {
    std::string text = starter_definition(path);
    int fd = make_folders_to(path) ? open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kStarterMode) : -1;
    bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (!ok) *err = strerror(errno);
    if (fd >= 0 && close(fd) != 0 && ok) {
        *err = strerror(errno);
        ok = false;
    }
    return ok;
}

// Says there is no definition file at path, and how to start one: at the
// default place kob writes a commented starter.
int no_definition(const std::string& path, const std::string& default_path) {
    fprintf(stderr, "kob: no definition file at %s\n", path.c_str());
    if (path != default_path) {
        struct stat st;
        bool default_there = stat(default_path.c_str(), &st) == 0;
        return fail(kExitUsage, default_there ? "write one (see kob(1)); without --def kob reads " + default_path
                                              : "write one (see kob(1)), or run kob without --def to have a "
                                                "commented starter written to " + default_path);
    }
    std::string err;
    if (!write_starter(path, &err)) return fail(kExitUsage, "cannot write a starter there: " + err);
    return fail(kExitUsage, "wrote a commented starter there: add your files to it (see kob(1)), then run kob again");
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    std::string err;
    if (!parse_command_line(argc, argv, &line, &err)) {
        fprintf(stderr, "kob: %s\nTry 'kob --help' for more information.\n", err.c_str());
        return kExitUsage;
    }
    if (line.Help || line.Version) {
        std::string text = line.Help ? command_usage_text() : version_line("kob") + "\n";
        if (fputs(text.c_str(), stdout) < 0 || fflush(stdout) != 0) {
            return fail(kExitUsage, std::string("cannot write standard output: ") + strerror(errno));
        }
        return 0;
    }
    std::string default_path = default_definition_path(getenv("XDG_CONFIG_HOME"), home_folder());
    std::string definition = line.Definition.value_or(default_path);
    struct stat st;
    if (stat(definition.c_str(), &st) != 0 && errno == ENOENT) return no_definition(definition, default_path);
    std::string host = own_folder() + "/" + kHostName;
    std::vector<std::string> command = host_command(host, definition, line.HostOptions, default_program());
    std::vector<char*> args;
    for (std::string& word : command) args.push_back(word.data());
    args.push_back(nullptr);
    execv(host.c_str(), args.data());
    return fail(errno == ENOENT ? kExitNotFound : kExitNotExecutable, "cannot run " + host + ": " + strerror(errno));
}
