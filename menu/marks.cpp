/*
 * Blanks one drive's row of marks and resets the mark count.
 */
#include "menu/marks.h"

#include "protocol/bytes.h"

void clear_drive_marks(MarkState* marks, int16_t drive) {
    if (drive < 0 || drive >= kMaxDrives) return;
    bytes_set(marks->MarkTable[drive], kUnmarked, kMaxItems);
    marks->MarkCount = 0;
}
