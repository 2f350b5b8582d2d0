// Suspending the terminal host: Ctrl-Z, and a stop and continue from outside.
//
// A shell's job control stops kob-host (and KOB, in the same process group)
// with SIGTSTP at Ctrl-Z, or with SIGSTOP, and continues it with SIGCONT.
// While curses mode is on, the terminal must be left clean at a stop (the
// modes the shell gave, the alternate screen left, mouse reports off, the
// cursor shown) and taken back whole at the continue (curses' modes, the
// alternate screen, mouse reports, the cursor hidden, and every line drawn
// again). SIGSTOP cannot be caught, so the continue takes the terminal back
// whatever the shell did to it meanwhile. The handlers call only what POSIX
// allows in a signal handler (write, tcsetattr, signal, sigaction,
// sigprocmask, raise, strlen) and never curses: their bytes go straight to
// the terminal, even when the stop comes in the middle of a frame, whose rest
// then follows the continue. The redraw is left to the next wait for a key,
// which job_control_resumed() tells, also when the continue came outside it.

#ifndef KOB_KOB_HOST_TERMINAL_JOB_CONTROL_H_
#define KOB_KOB_HOST_TERMINAL_JOB_CONTROL_H_

#include <termios.h>

// Installs the SIGTSTP and SIGCONT handlers. Call before curses starts, so
// that curses leaves SIGTSTP alone. A SIGTSTP that was ignored stays so.
void job_control_install();

// Curses mode is on at the terminal fd: saved holds the modes to leave it
// in, the terminal's current modes the ones to take back; mouse_on and
// mouse_off (static texts) turn the mouse reports on and off. Call once
// curses' modes are set.
void job_control_start(int fd, const struct termios& saved, const char* mouse_on, const char* mouse_off);

// Curses mode is ending: a stop no longer touches the terminal.
void job_control_stop();

// True once after the terminal was taken back at a continue: the screen must
// be drawn again whole.
bool job_control_resumed();

#endif  // KOB_KOB_HOST_TERMINAL_JOB_CONTROL_H_
