/*
 * Defines the shared state block and resets it whole or one drive's mark row at a time.
 */
#include "base/run_state.h"

#include "protocol/bytes.h"

RunStateBlock RunState;

void clear_drive_marks(int16_t drive) {
    if (drive < 0 || drive >= kMaxDrives) return;
    bytes_set(RunState.MarkTable[drive], kUnmarked, kMaxItems);
    RunState.MarkCount = 0;
}

void run_state_reset() {
    // MenuBuffer becomes null here, so its memory must be freed first.
    RunState = RunStateBlock{};
}
