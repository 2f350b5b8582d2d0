// RunState: the one body of state that KOB keeps for a run.
//
// Which drive's menu is on show, which entries are marked, where each drive's
// menu cursor starts, how each listed entry opens, the menu text itself, and
// the fixed work buffers that lines, paths and messages pass through. It lives
// in static storage from start to exit, and every subsystem reads and writes
// its fields directly.
//
// Invariants, after every operation:
//   1. MarkCount is the number of '*' cells in row CurrentDrive of MarkTable.
//   2. Only row CurrentDrive holds '*' cells.
//   3. 0 <= CurrentDrive <= DriveCount - 1 <= 25 (once start-up has run).
//   4. For i below ItemCount, ItemFlags[i], ItemPathLength[i] and
//      MarkTable[CurrentDrive][i] describe item i of the menu text now in
//      MenuBuffer.

#ifndef KOB_BASE_RUN_STATE_H_
#define KOB_BASE_RUN_STATE_H_

#include <stdint.h>

#include "base/limits.h"
#include "protocol/host_protocol.h"

// DisplayMode's two values; the per-drive menu is the load value.
inline constexpr int16_t kPerDriveMenu = 1;
inline constexpr int16_t kMergedMenu = 0;

struct RunStateBlock {
    // Scalars; the comment gives the load value.
    int16_t HostVersion;   // 0: 100 x major + minor of the host; 0 = no host
    int16_t StartDrive;    // 0: DOS current drive at start, 1 = A
    uint16_t DriveCount;   // 0: drive letters DOS reports, at most kMaxDrives
    int16_t CurrentDrive;  // 0: drive index of the menu on show, 0 = A
    int16_t DisplayMode = kPerDriveMenu;
    int16_t MarkCount;     // 0: '*' cells in row CurrentDrive
    int16_t LeftOutReported;  // 0: 1 once the person was told of entries
                              // that MenuBuffer could not hold
    int16_t PastLimitReported;  // 0: 1 once the person was told of entries
                                // after the kMaxItems-th

    // Cell [d][i]: kUnmarked or kMarked for item i of drive d's menu.
    char MarkTable[kMaxDrives][kMaxItems];
    // Entry [d]: the menu position (from 1) at which drive d's cursor starts.
    int16_t CursorTable[kMaxDrives];
    // Entry [i]: the open mode of item i, 0 or 2.
    int16_t ItemFlags[kMaxItems];
    // Entry [i]: the length of item i's path token, so that the exact path can
    // be taken back out of the menu text even when it fills the path column.
    uint8_t ItemPathLength[kMaxItems];

    // The number of items in the menu text now in MenuBuffer.
    int16_t ItemCount;

    char* MenuBuffer;     // kMenuBufferSize bytes of menu text, or null
    char* ItemListStart;  // the mark of item 1 in MenuBuffer

    // Work buffers of NUL-terminated CP932 text.
    char LineBuffer[kLineBufferSize];
    char DefinitionPath[kDefinitionPathSize];
    char EntryPath[kEntryPathSize];
    char TextBuffer[kTextBufferSize];
    char MacroSource[kMacroSourceSize];
    char CommentText[kCommentTextSize];
};

// The run's state.
extern RunStateBlock RunState;

// Sets all kMaxItems cells of drive row `drive` to kUnmarked and MarkCount to
// 0. Other rows are untouched. REQUIRES: drive < kMaxDrives, and drive is
// CurrentDrive (MarkCount counts only that row).
void clear_drive_marks(int16_t drive);

// Puts RunState back into its load state. Does not free MenuBuffer.
void run_state_reset();

#endif  // KOB_BASE_RUN_STATE_H_
