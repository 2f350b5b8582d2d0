// KOB's entry point: start-up checks, the main loop, and the exit.
//
// The platform's own main() hands over the argument vector; KOB uses
// argument zero only, to find its definition file beside itself. The run's
// state is in parts, each with its owner: the drives (base/drives.h), the
// work buffers (base/work_buffers.h), the menu text (menu/menu_text.h) and
// the marks (menu/marks.h). kob_main keeps them in static storage, as DOS
// wants; kob_run is handed them, so that a test can build its own.

#ifndef KOB_DRIVER_KOB_MAIN_H_
#define KOB_DRIVER_KOB_MAIN_H_

#include <stdint.h>

#include "base/drives.h"
#include "base/loop_state.h"
#include "base/work_buffers.h"
#include "menu/marks.h"
#include "menu/menu_text.h"

// The exit codes.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitStartFailed = 1;  // no host, or no '.' in argument zero

// The parts of one run's state.
struct RunParts {
    DriveState* Drives;
    MarkState* Marks;
    MenuText* Menu;
    WorkBuffers* Work;
};

// Runs KOB on the parts, which hold their load values. Returns
// kExitStartFailed when no host answers (the banner is on standard output)
// or argument zero has no '.' or is too long (a message is on standard
// error); otherwise kExitNormal, with the start drive selected again. The
// driver writes every field of parts.Drives, DefinitionPath, every cell of
// MarkTable and every entry of CursorTable, and allocates and frees
// MenuBuffer.
int kob_run(int argc, char** argv, const RunParts& parts);

// Runs KOB on the parts in static storage, once per process.
int kob_main(int argc, char** argv);

#endif  // KOB_DRIVER_KOB_MAIN_H_
