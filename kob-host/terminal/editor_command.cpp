#include "kob-host/terminal/editor_command.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "kob-host/terminal/text_format.h"
#include "kob_texts.h"

namespace {

// The characters that make git hand an editor value to the shell.
constexpr char kShellCharacters[] = "|&;<>()$`\\\"' \t\n*?[#~=%";

// Editors that take a read-only flag, by the base name of their program.
struct ReadOnlyFlag {
    const char* Program;
    const char* Flag;
};
constexpr ReadOnlyFlag kReadOnlyFlags[] = {
    {.Program = "vi", .Flag = "-R"},   {.Program = "vim", .Flag = "-R"},
    {.Program = "nvim", .Flag = "-R"}, {.Program = "view", .Flag = "-R"},
    {.Program = "nano", .Flag = "-v"},
};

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

// Sends errno of a failed exec through fd (close-on-exec, so the parent reads
// nothing when the exec worked) and ends the child.
[[noreturn]] void exec_or_report(const std::vector<std::string>& argv, int fd) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    execvp(args[0], args.data());
    int error = errno;
    ssize_t ignored = write(fd, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

// Waits for the editor with SIGINT and SIGQUIT ignored, as system() does: the
// editor handles them, kob-host must not die under it.
int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

// Starts argv and waits for it; its exit status, or -1 with a message when it
// could not be started.
int run_editor(const std::vector<std::string>& argv, std::string* err) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *err = text_format(kTextTermEditorFailed, argv[0].c_str(), strerror(errno));
        return -1;
    }
    struct sigaction ignore = {}, old_int, old_quit;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t pid = fork();
    int error = errno;
    if (pid == 0) exec_or_report(argv, report[1]);
    close(report[1]);
    if (pid > 0 && read(report[0], &error, sizeof error) != sizeof error) error = 0;
    close(report[0]);
    int status = pid > 0 ? wait_for(pid) : -1;
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    if (pid < 0 || error != 0) {
        *err = text_format(kTextTermEditorFailed, argv[0].c_str(), strerror(error));
        return -1;
    }
    return status;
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

std::string editor_read_only_flag(const std::string& value) {
    std::string program = first_word_base_name(value);
    for (const ReadOnlyFlag& r : kReadOnlyFlags) {
        if (program == r.Program) return r.Flag;
    }
    return "";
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
    std::string flag = editor_read_only_flag(value);
    if (all_read_only && !flag.empty()) argv.push_back(flag);
    for (const OpenedFile& f : files) argv.push_back(f.Path);
    return argv;
}

int open_in_editor(const std::vector<OpenedFile>& files, std::string* err) {
    if (files.empty()) return 0;
    std::string cwd = current_directory();
    std::vector<OpenedFile> absolute = files;
    for (OpenedFile& f : absolute) f.Path = editor_absolute_path(f.Path, cwd);
    std::string value = editor_choose(getenv("VISUAL"), getenv("EDITOR"));
    return run_editor(editor_argv(value, absolute), err);
}
