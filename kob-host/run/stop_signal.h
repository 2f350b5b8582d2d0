// The signals that end a run: SIGINT, SIGTERM and SIGHUP, and SIGUSR1 and
// SIGUSR2, whose default would end kob-host as abruptly as SIGKILL, leaving
// its run folder and the program behind.
//
// A run ends as a whole. A stop signal sent to kob-host (or Ctrl-C at the
// menu, which the terminal sends to kob-host and the program alike) is passed
// on to the program at once, from the handler, so that a program busy with
// something other than the link hears it too; a program still there after a
// short grace period is killed. The handlers do not restart kob-host's own
// blocking calls, so that serving the link and the menu stop early, and the
// run then reports the first such signal: the transcript's last line is
// {"signal":N} and kob-host exits with 128 + N. A stop signal that was
// ignored when kob-host started (as under nohup) stays ignored.
//
// The state is the process's own, like its signal dispositions: one run a
// process.

#ifndef KOB_KOB_HOST_RUN_STOP_SIGNAL_H_
#define KOB_KOB_HOST_RUN_STOP_SIGNAL_H_

#include <signal.h>
#include <sys/types.h>

// How long a program may take to end after a stop signal was passed on,
// before it is killed.
inline constexpr unsigned kStopGraceSeconds = 2;

// The code a run that signal N ended gives: 128 + N, as a shell reports it
// (kob-host's own exit, and an editor's).
inline constexpr int kSignalExitBase = 128;

// Installs the handlers. Call once, before anything is started.
void stop_signal_install();

// The first stop signal kob-host received, or 0.
int stop_signal();

// Holds the stop signals back (blocks them) while the program is forked, so
// that none slips between the fork and stop_signal_follow().
void stop_signal_hold();

// In kob-host after the fork: the stop signals go on to child from now on (a
// signal that came before is passed on at once), and the hold is released.
void stop_signal_follow(pid_t child);

// In the child between fork and exec: the stop signals get their default
// actions back and the hold is released. Async-signal-safe.
void stop_signal_child_defaults();

// Takes the stop signals out of a signal mask: the mask a held process has,
// once the hold is released.
void stop_signal_unhold(sigset_t* mask);

// The program has ended (it may not have been reaped yet): nothing more is
// passed on to it, and a pending kill is called off.
void stop_signal_forget();

#endif  // KOB_KOB_HOST_RUN_STOP_SIGNAL_H_
