// The editor command: how the files KOB opened reach the user's editor.
//
// When KOB has ended, kob-host starts the user's editor once on every file
// that was opened. The editor is $VISUAL, else $EDITOR, else vi, and it is
// started as git starts one: a value that is a plain program name is run with
// execvp and the paths as its arguments; a value holding shell characters
// ("vim -u NONE", "code --wait") is run as  sh -c '<value> "$@"' <value>
// paths...  so that the shell parses the value and never a path. Building the
// argument vector is a pure function, tested without running an editor.

#ifndef KOB_KOB_HOST_TERMINAL_EDITOR_COMMAND_H_
#define KOB_KOB_HOST_TERMINAL_EDITOR_COMMAND_H_

#include <string>
#include <vector>


// A file the host opened for KOB, to hand to the editor when KOB has ended.
struct OpenedFile {
    std::string Path;  // local path; made absolute before the editor gets it
    bool ReadOnly;     // opened with mode 2
};

// The editor used when neither $VISUAL nor $EDITOR is set (or both are empty).
inline constexpr char kDefaultEditor[] = "vi";

// The editor value: visual when not null or empty, else editor when not null
// or empty, else kDefaultEditor.
std::string editor_choose(const char* visual, const char* editor);

// True when the value holds a character the shell would treat specially (the
// same set git looks for), so it must run through sh -c.
bool editor_needs_shell(const std::string& value);

// The arguments that make an editor open its files read-only: Before goes
// ahead of the paths, After behind them.
struct EditorReadOnly {
    std::vector<std::string> Before;
    std::vector<std::string> After;
};

// The read-only arguments of the editor the value names: "-R" for vi, vim,
// nvim and view; "-v" for nano; "-readonly true" for micro; for emacs, which
// has no such flag, an --eval after the files that makes each file's buffer
// read-only. Empty for any other editor, which opens the files normally.
// Looks at the base name of the value's first word.
EditorReadOnly editor_read_only_args(const std::string& value);

// The path made absolute against cwd (a path starting with '/' is kept).
std::string editor_absolute_path(const std::string& path, const std::string& cwd);

// The argument vector that starts the editor on files. The read-only
// arguments are given only when every file was opened read-only: an editor started once
// cannot take it for some files, and a file the user meant to edit must stay
// editable. REQUIRES: the paths of files are absolute.
std::vector<std::string> editor_argv(const std::string& value, const std::vector<OpenedFile>& files);

// The bytes an exec of argv and the environment env (a null-terminated
// array) takes of the system's limit on them: each string with its NUL and
// its pointer, and the headroom POSIX asks to keep.
size_t exec_bytes(const std::vector<std::string>& argv, char* const* env);

// True when an exec of argv beside env fits limit (sysconf(_SC_ARG_MAX));
// else false with a message that says how many files there are, so that
// the editor is not started to fail with "Argument list too long".
bool editor_argv_fits(const std::vector<std::string>& argv, char* const* env, size_t files, size_t limit,
                      std::string* err);

// The codes open_in_editor gives for an editor it cannot start, as a shell
// gives them: the program is not found, or it is there but cannot be run.
inline constexpr int kEditorNotFound = 127;
inline constexpr int kEditorNotRunnable = 126;

// Starts the user's editor on every file, in one start: $VISUAL, else $EDITOR,
// else vi, as git starts one (execvp with the paths as arguments, or
// sh -c '<value> "$@"' <value> paths... when the value holds shell
// characters). Read-only files add the editor's read-only arguments where it
// has them (see editor_read_only_args). Where kob-host's standard input or
// output is not a terminal, the editor gets the controlling terminal instead.
// Waits for the editor and returns 0 when it ended with 0 (or there were no
// files); else a message in *err and kEditorNotFound or kEditorNotRunnable
// when it could not be started, or the editor's own exit code (128 + N after
// signal N) when it failed.
int open_in_editor(const std::vector<OpenedFile>& files, std::string* err);

#endif  // KOB_KOB_HOST_TERMINAL_EDITOR_COMMAND_H_
