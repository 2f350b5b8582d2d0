// kob: KOB on the person's own definition file, under kob-host.

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>

#include <string>
#include <vector>

#include "kob-host/link/child.h"
#include "kob-host/drives/drive_map.h"
#include "kob-host/options.h"
#include "kob-host/records/language.h"
#include "kob-host/records/shown_text.h"
#include "kob-host/terminal/editor_command.h"
#include "kob/add_entry.h"
#include "kob/command_line.h"
#include "kob/definition_change.h"
#include "kob/start_drive.h"
#include "kob_texts.h"

namespace {

constexpr char kHostName[] = "kob-host";

int fail(int code, const std::string& why) {
    tell("kob", why);
    return code;
}

// Says why something could not be done, from a message format with two %s
// (what, and why) in the person's language, and returns code.
int cannot(int code, const char* format, const std::string& what, const std::string& why) {
    return fail(code, trf(format, what.c_str(), why.c_str()));
}

// The home folder: $HOME, else the password file's.
const char* home_folder() {
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    const struct passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_dir : nullptr;
}

// Checks the home folder that the definition file is under without --def
// and an absolute XDG_CONFIG_HOME: kob makes the folders from there on, but
// never the home folder itself.
bool check_home(const char* home, std::string* err) {
    struct stat st;
    if (home == nullptr) {
        *err = tr("no home folder is known: set HOME, or give --def FILE");
    } else if (home[0] != '/') {
        *err = trf("the home folder %s is not an absolute path: set HOME, or give --def FILE", home);
    } else if (stat(home, &st) != 0 || !S_ISDIR(st.st_mode)) {
        *err = trf("the home folder %s does not exist: set HOME, or give --def FILE", home);
    } else {
        return true;
    }
    return false;
}

// Checks that the definition file, when there is one, is no folder and can
// be looked at, naming it as it was given: by --def, or as kob's own.
bool check_definition(const std::string& path, bool given, std::string* err) {
    std::string named = given ? "--def " + path : path;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        *err = trf("%s: %s", named.c_str(), strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) return true;
    *err = trf("%s: is a folder, not a definition file", named.c_str());
    return false;
}

// Says there is no definition file at path, and how to start one: at the
// default place kob writes a commented starter.
int no_definition(const std::string& path, const std::string& default_path) {
    tell("kob", trf("no definition file at %s", path.c_str()));
    if (path != default_path) {
        struct stat st;
        bool default_there = stat(default_path.c_str(), &st) == 0;
        return fail(kExitUsage, default_there ? trf("write one (see kob(1)); without --def kob reads %s", default_path.c_str())
                                              : trf("write one (see kob(1)), or run kob without --def to have a "
                                                    "commented starter written to %s",
                                                    default_path.c_str()));
    }
    std::string target, err;
    if (!definition_target(path, &target, &err) || !write_starter(target, &err)) return fail(kExitUsage, err);
    return fail(kExitUsage, tr("wrote a commented starter there: add your files to it (see kob(1)), then run kob again"));
}

// The absolute form of path against the working folder, with every folder
// on the way resolved (links too) but its last name kept as given, so that
// an entry names a link, not where it points. Returns false when the folder
// that should hold it does not exist.
bool local_path(const std::string& given, std::string* out, bool* folder, std::string* err) {
    std::string path = given;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    size_t slash = path.rfind('/');
    std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char real[PATH_MAX];
    bool whole = name.empty() || name == "." || name == "..";
    if (realpath((whole ? path : parent).c_str(), real) == nullptr) {
        *err = whole ? std::string(strerror(errno)) : trf("%s (its folder %s)", strerror(errno), parent.c_str());
        return false;
    }
    *out = whole ? std::string(real) : (std::string(real) == "/" ? "" : std::string(real)) + "/" + name;
    struct stat st;
    *folder = stat(out->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return true;
}

// The drives kob-host will map for the options: kob's own, C: at / beside
// the others unless they map C: themselves. *current_given is set when the
// options choose the current drive.
bool host_drives(const std::vector<std::string>& host_options, DriveMap* drives, bool* current_given,
                 std::string* err) {
    std::vector<std::string> words = host_command("kob-host", "-", host_options, "-");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    Options options;
    if (!parse_options(static_cast<int>(argv.size()), argv.data(), &options, err)) return false;
    *current_given = options.Drives.Current.has_value();
    char cwd[PATH_MAX];
    return make_drive_map(options.Drives, getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/", drives, err);
}

// Adds --current for the drive the menu starts on (start_drive.h) to the
// options, unless they choose one or the working folder's drive will do.
void add_start_drive(const std::string& definition, std::vector<std::string>* host_options) {
    DriveMap drives;
    EntryDrives entries;
    bool given = false;
    std::string ignored;  // kob-host tells what is wrong
    if (!host_drives(*host_options, &drives, &given, &ignored) || given || !read_entry_drives(definition, &entries)) {
        return;
    }
    int drive = start_drive(drives, entries);
    if (drive != drives.Current) host_options->insert(host_options->end(), {"--current", std::string(1, static_cast<char>('A' + drive))});
}

// kob --add: appends the entry line for line.Add to the definition file.
int add_entry(const CommandLine& line, const std::string& definition) {
    std::string local, dos, entry, target, err;
    bool folder = false;
    if (!local_path(*line.Add, &local, &folder, &err)) return cannot(kExitUsage, "cannot add %s: %s", *line.Add, err);
    DriveMap drives;
    bool current_given = false;
    if (!host_drives(line.HostOptions, &drives, &current_given, &err)) return fail(kExitUsage, err);
    if (!entry_path(drives, local, folder, &dos, &err) || !entry_line(dos, line.Comment.value_or(""), &entry, &err)) {
        return cannot(kExitUsage, "cannot add %s: %s", local, err);
    }
    if (!definition_target(definition, &target, &err) || !add_to_definition(target, entry, local, &err)) {
        return fail(kExitUsage, err);
    }
    printf("%s\n", shown_text(entry).c_str());
    return 0;
}

// kob --edit: opens the definition file in the person's editor, as kob-host
// opens the chosen files (never through a shell line built from the path),
// writing the starter first when there is none.
int edit_definition(const std::string& definition) {
    struct stat st;
    std::string target, err;
    if (lstat(definition.c_str(), &st) != 0 && errno == ENOENT) {
        if (!definition_target(definition, &target, &err) || !write_starter(target, &err)) return fail(kExitUsage, err);
        tell("kob", trf("wrote a commented starter at %s", target.c_str()));
    }
    std::string value = editor_choose(getenv("VISUAL"), getenv("EDITOR"));
    char cwd[PATH_MAX];
    std::string path = editor_absolute_path(definition, getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/");
    std::vector<std::string> command = editor_argv(value, {OpenedFile{.Path = path, .ReadOnly = false}});
    std::vector<char*> args;
    for (std::string& word : command) args.push_back(word.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    return cannot(errno == ENOENT ? kEditorNotFound : kEditorNotRunnable, kTextTermEditorFailed, value, strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
    start_messages(own_folder());
    CommandLine line;
    std::string err;
    if (!parse_command_line(argc, argv, &line, &err)) {
        tell("kob", err);
        fprintf(stderr, "%s\n", tr("Try 'kob --help' for more information."));
        return kExitUsage;
    }
    if (line.Help || line.Version) {
        std::string text = line.Help ? command_usage_text() : version_line("kob") + "\n";
        if (fputs(text.c_str(), stdout) < 0 || fflush(stdout) != 0) {
            return cannot(kExitUsage, "cannot write standard output: %s", strerror(errno), "");
        }
        return 0;
    }
    const char* config_home = getenv("XDG_CONFIG_HOME");
    const char* home = home_folder();
    bool under_home = config_home == nullptr || config_home[0] != '/';
    if (!line.Definition && under_home && !check_home(home, &err)) return fail(kExitUsage, err);
    std::string default_path = default_definition_path(config_home, home);
    std::string definition = line.Definition.value_or(default_path);
    if (!check_definition(definition, line.Definition.has_value(), &err)) return fail(kExitDefinitionUnread, err);
    if (line.Edit) return edit_definition(definition);
    if (line.Add) return add_entry(line, definition);
    struct stat st;
    if (stat(definition.c_str(), &st) != 0 && errno == ENOENT) return no_definition(definition, default_path);
    std::vector<std::string> host_options = line.HostOptions;
    add_start_drive(definition, &host_options);
    std::string host = own_folder() + "/" + kHostName;
    std::vector<std::string> command = host_command(host, definition, host_options, default_program());
    std::vector<char*> args;
    for (std::string& word : command) args.push_back(word.data());
    args.push_back(nullptr);
    execv(host.c_str(), args.data());
    return cannot(errno == ENOENT ? kExitNotFound : kExitNotExecutable, "cannot run %s: %s", host, strerror(errno));
}
