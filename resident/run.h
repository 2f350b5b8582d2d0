// KOBHOST /R: running a program under the installed host, and afterwards
// the editor on the files it opened.
//
// A program is found as DOS's command interpreter finds one, without it: a
// name with a folder or drive is taken as it is, else looked for in the
// current folder and then along PATH; a name without an extension is tried
// as .COM, then .EXE. Batch files need the interpreter and are not started.

#ifndef KOB_RESIDENT_RUN_H_
#define KOB_RESIDENT_RUN_H_

#include <stdint.h>

// The exit codes of a program that cannot be started, as kob-host gives
// them: not found, or found and refused by DOS.
inline constexpr int kRunNotFound = 127;
inline constexpr int kRunNotRunnable = 126;

// A command tail holds 126 bytes between its count byte and its CR.
inline constexpr uint16_t kTailTextBytes = 126;

// Runs program (a NUL-terminated name) with tail (the text of its command
// tail, at most kTailTextBytes) through EXEC. Returns 0 and the program's
// exit code in *code, or kRunNotFound or kRunNotRunnable after a line on
// standard error.
int run_program(const char* program, const char* tail, int* code);

// Hands the files that the host kept (disk.h) to the editor that EDITOR
// names (EDIT when unset; words after its first go before the files): all
// in one start when their names fit one command tail, else one start for
// each file. EDIT before DOS 7 opens one file only, so it is started once
// for each. Returns 0, or kRunNotFound or kRunNotRunnable when the editor
// could not be started, kRunNotRunnable also when EDITOR is too long to read
// or a file's command line too long for a command tail (after a line; the
// files that fit are edited all the same).
int run_editor();

#endif  // KOB_RESIDENT_RUN_H_
