// Printing the chosen files: what --print and --print0 write.
//
// Instead of starting the editor, kob-host can write the host paths of the
// files KOB opened on standard output, for a shell to use. To a pipe or a file
// each path goes out exactly as it is, one a line (or, with --print0, each
// followed by a NUL, for xargs -0). To a terminal, --print shows control
// characters escaped as ls -b does, so that a file name can neither retitle
// nor otherwise drive the terminal; --print0 always writes the exact bytes.

#ifndef KOB_KOB_HOST_TERMINAL_PATH_PRINT_H_
#define KOB_KOB_HOST_TERMINAL_PATH_PRINT_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

// How the paths are separated.
enum class PrintForm : uint8_t {
    Lines,  // --print: each path followed by '\n'
    Nul,    // --print0: each path followed by '\0', always exact
};

// The path as a terminal is shown it: C escapes (\a \b \t \n \v \f \r) for
// those control characters, \ooo (three octal digits) for every other byte of
// a control character (C0, DEL, C1) or of a byte that is not UTF-8, and a
// backslash doubled so that the form reads back; everything else as it is.
std::string print_escaped(std::string_view path);

// What is written for paths in form: to a terminal in the Lines form each
// path escaped, else each exactly.
std::string print_paths(const std::vector<std::string>& paths, PrintForm form, bool to_terminal);

#endif  // KOB_KOB_HOST_TERMINAL_PATH_PRINT_H_
