// The codes kob-host exits with when it fails itself, as a shell gives them
// for a command it cannot run. A run that a stop signal ended gives
// kSignalExitBase + N (run/stop_signal.h); a run whose program could not
// read its definition file gives kExitDefinitionUnread; any other run gives
// its program's own code.

#ifndef KOB_KOB_HOST_RUN_EXIT_CODES_H_
#define KOB_KOB_HOST_RUN_EXIT_CODES_H_

// A run whose definition file cannot be read, or went away during it, as
// grep gives 2 for a file it cannot read.
inline constexpr int kExitDefinitionUnread = 2;
inline constexpr int kExitUsage = 125;          // a bad option or script, or no terminal
inline constexpr int kExitNotExecutable = 126;  // PROGRAM cannot be run
inline constexpr int kExitNotFound = 127;       // PROGRAM does not exist

#endif  // KOB_KOB_HOST_RUN_EXIT_CODES_H_
