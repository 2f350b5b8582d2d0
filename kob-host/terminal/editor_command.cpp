#include "kob-host/terminal/editor_command.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "kob-host/records/language.h"
#include "kob-host/run/stop_signal.h"
#include "kob-host/terminal/terminal_host.h"
#include "kob_texts.h"

extern char** environ;

namespace {

// What POSIX asks a program to leave free of the exec limit (ARG_MAX), for
// what the system adds itself.
constexpr size_t kExecHeadroom = 2048;

// The characters that make git hand an editor value to the shell.
constexpr char kShellCharacters[] = "|&;<>()$`\\\"' \t\n*?[#~=%";

// Makes emacs, which has no read-only flag, turn every buffer visiting a file
// read-only once the files on its command line have been read.
constexpr char kEmacsReadOnly[] =
    "(dolist (b (buffer-list)) (with-current-buffer b (when buffer-file-name (read-only-mode 1))))";

// Editors that can open files read-only, by the base name of their program:
// what goes ahead of the paths and what behind them (null: nothing).
struct ReadOnlyRow {
    const char* Program;
    const char* Before[2];
    const char* After[2];
};
constexpr ReadOnlyRow kReadOnlyRows[] = {
    {.Program = "vi", .Before = {"-R"}, .After = {}},
    {.Program = "vim", .Before = {"-R"}, .After = {}},
    {.Program = "nvim", .Before = {"-R"}, .After = {}},
    {.Program = "view", .Before = {"-R"}, .After = {}},
    {.Program = "nano", .Before = {"-v"}, .After = {}},
    {.Program = "micro", .Before = {"-readonly", "true"}, .After = {}},
    {.Program = "emacs", .Before = {}, .After = {"--eval", kEmacsReadOnly}},
};

void append_words(const char* const (&words)[2], std::vector<std::string>* out) {
    for (const char* w : words) {
        if (w != nullptr) out->push_back(w);
    }
}

bool is_set(const char* value) { return value != nullptr && value[0] != '\0'; }

std::string first_word_base_name(const std::string& value) {
    size_t start = value.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    size_t end = value.find_first_of(" \t", start);
    std::string word = value.substr(start, end - start);
    size_t slash = word.rfind('/');
    return slash == std::string::npos ? word : word.substr(slash + 1);
}

std::string current_directory() {
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Starts argv on PATH with SIGINT and SIGQUIT at their defaults, and the
// terminal for its standard input and output where kob-host's own are not
// one (kob-host --print in a pipe, or > list.txt). posix_spawnp copies
// nothing of kob-host, and reports a program that cannot start. Returns 0
// with *pid, or the errno of the failure.
int spawn_editor(const std::vector<std::string>& argv, pid_t* pid) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int tty = open(kTerminalDevice, O_RDWR | O_CLOEXEC);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
        if (tty >= 0 && !isatty(fd)) posix_spawn_file_actions_adddup2(&actions, tty, fd);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    // kob-host's own dispositions stay its own: SIGPIPE and SIGXFSZ, which
    // it ignores, are the editor's to take as usual.
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    int error = posix_spawnp(pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (tty >= 0) close(tty);
    return error;
}

// Waits for the editor with SIGINT and SIGQUIT ignored, as system() does: the
// editor handles them, kob-host must not die under it. Returns its status.
int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The code for an editor that could not be started with errno error, as a
// shell gives it, with the message.
int start_failure(const std::string& value, int error, std::string* err) {
    *err = trf(kTextTermEditorFailed, value.c_str(), system_error(error));
    return error == ENOENT ? kEditorNotFound : kEditorNotRunnable;
}

// The code for an editor that ended with status: 0, its own exit code, or
// 128 + N after signal N, with a message when it is not 0.
int end_code(const std::string& value, int status, std::string* err) {
    if (WIFSIGNALED(status)) {
        *err = trf(kTextTermEditorSignalled, value.c_str(), WTERMSIG(status));
        return kSignalExitBase + WTERMSIG(status);
    }
    int code = WEXITSTATUS(status);
    if (code != 0) *err = trf(kTextTermEditorExited, value.c_str(), code);
    return code;
}

// Starts argv, the command for the editor value, and waits for it.
int run_editor(const std::string& value, const std::vector<std::string>& argv, std::string* err) {
    struct sigaction ignore = {}, old_int, old_quit;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t pid = 0;
    int error = spawn_editor(argv, &pid);
    int status = error == 0 ? wait_for(pid) : 0;
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    if (error != 0) return start_failure(value, error, err);
    return end_code(value, status, err);
}

}  // namespace

std::string editor_choose(const char* visual, const char* editor) {
    if (is_set(visual)) return visual;
    if (is_set(editor)) return editor;
    return kDefaultEditor;
}

bool editor_needs_shell(const std::string& value) {
    return value.find_first_of(kShellCharacters) != std::string::npos;
}

EditorReadOnly editor_read_only_args(const std::string& value) {
    EditorReadOnly args;
    std::string program = first_word_base_name(value);
    for (const ReadOnlyRow& r : kReadOnlyRows) {
        if (program != r.Program) continue;
        append_words(r.Before, &args.Before);
        append_words(r.After, &args.After);
    }
    return args;
}

std::string editor_absolute_path(const std::string& path, const std::string& cwd) {
    if (!path.empty() && path[0] == '/') return path;
    if (!cwd.empty() && cwd.back() == '/') return cwd + path;
    return cwd + "/" + path;
}

std::vector<std::string> editor_argv(const std::string& value,
                                     const std::vector<OpenedFile>& files) {
    std::vector<std::string> argv;
    if (editor_needs_shell(value)) {
        argv = {"sh", "-c", value + " \"$@\"", value};
    } else {
        argv = {value};
    }
    bool all_read_only = !files.empty() && std::all_of(files.begin(), files.end(),
                                                       [](const OpenedFile& f) { return f.ReadOnly; });
    EditorReadOnly read_only = all_read_only ? editor_read_only_args(value) : EditorReadOnly{};
    argv.insert(argv.end(), read_only.Before.begin(), read_only.Before.end());
    for (const OpenedFile& f : files) argv.push_back(f.Path);
    argv.insert(argv.end(), read_only.After.begin(), read_only.After.end());
    return argv;
}

int open_in_editor(const std::vector<OpenedFile>& files, std::string* err) {
    if (files.empty()) return 0;
    std::string cwd = current_directory();
    std::vector<OpenedFile> absolute = files;
    for (OpenedFile& f : absolute) f.Path = editor_absolute_path(f.Path, cwd);
    std::string value = editor_choose(getenv("VISUAL"), getenv("EDITOR"));
    std::vector<std::string> argv = editor_argv(value, absolute);
    long limit = sysconf(_SC_ARG_MAX);
    if (limit > 0 && !editor_argv_fits(argv, environ, files.size(), static_cast<size_t>(limit), err)) {
        return kEditorNotRunnable;
    }
    return run_editor(value, argv, err);
}

size_t exec_bytes(const std::vector<std::string>& argv, char* const* env) {
    size_t bytes = kExecHeadroom;
    for (const std::string& a : argv) bytes += a.size() + 1 + sizeof(char*);
    for (char* const* e = env; e != nullptr && *e != nullptr; ++e) bytes += strlen(*e) + 1 + sizeof(char*);
    return bytes;
}

bool editor_argv_fits(const std::vector<std::string>& argv, char* const* env, size_t files, size_t limit,
                      std::string* err) {
    size_t bytes = exec_bytes(argv, env);
    if (bytes <= limit) return true;
    *err = trf(kTextTermEditorTooManyFiles, files, bytes, limit);
    return false;
}
