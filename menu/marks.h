// MarkState: which entries the person has marked, and where each drive's menu
// cursor starts.
//
// The menu dispatcher owns them: it toggles marks, moves the cursor after a
// toggle and clears a drive's marks when the person leaves it. The menu text
// shows each item's mark, and opening the chosen entries clears the marks of
// the entries it opens. The storage is the driver's (static, for DOS).
//
// Invariants, after every operation:
//   1. MarkCount is the number of kMarked cells in row CurrentDrive.
//   2. Only row CurrentDrive holds kMarked cells.
//   3. Cell [CurrentDrive][i] describes item i of the menu text on show.

#ifndef KOB_MENU_MARKS_H_
#define KOB_MENU_MARKS_H_

#include <stdint.h>

#include "base/limits.h"
#include "protocol/host_protocol.h"

struct MarkState {
    // Cell [d][i]: kUnmarked or kMarked for item i of drive d's menu; 0 at load,
    // until start-up fills every cell with kUnmarked.
    char MarkTable[kMaxDrives][kMaxItems] = {};
    // The kMarked cells in row CurrentDrive.
    int16_t MarkCount = 0;
    // Entry [d]: the menu position (from 1) at which drive d's cursor starts.
    int16_t CursorTable[kMaxDrives] = {};
};

// Sets all kMaxItems cells of drive row `drive` to kUnmarked and MarkCount to
// 0. Other rows are untouched; a drive outside the table changes nothing.
// REQUIRES: drive is CurrentDrive (MarkCount counts only that row).
void clear_drive_marks(MarkState* marks, int16_t drive);

#endif  // KOB_MENU_MARKS_H_
