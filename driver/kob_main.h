// KOB's entry point: start-up checks, the main loop, and the exit.
//
// The platform's own main() hands over the argument vector; KOB uses
// argument zero only, to find its definition file beside itself.

#ifndef KOB_DRIVER_KOB_MAIN_H_
#define KOB_DRIVER_KOB_MAIN_H_

#include <stdint.h>

#include "base/loop_state.h"

// The exit codes.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitStartFailed = 1;  // no host, or no '.' in argument zero

// Runs KOB. Returns kExitStartFailed when no host answers (the banner is on
// standard output) or argument zero has no '.' or is too long (a message is on
// standard error); otherwise kExitNormal, with the start drive selected again.
int kob_main(int argc, char** argv);

#endif  // KOB_DRIVER_KOB_MAIN_H_
