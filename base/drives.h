// DriveState: the host KOB runs under and the drives it moves between.
//
// The driver writes every field at start-up, and DriveCount again when it
// selects the start drive at the end; in between only the menu dispatcher
// writes, CurrentDrive, when the person steps to another drive. Everything
// else reads them. The storage is the driver's (static, for DOS);
// the others are handed a pointer, const where they only read.
//
// Invariant, once start-up has run: 0 <= CurrentDrive <= DriveCount - 1 <=
// kMaxDrives - 1.

#ifndef KOB_BASE_DRIVES_H_
#define KOB_BASE_DRIVES_H_

#include <stdint.h>

#include "base/limits.h"

struct DriveState {
    int16_t HostVersion = 0;   // 100 x major + minor of the host; 0 = no host
    int16_t StartDrive = 0;    // DOS current drive at start, 1 = A
    uint16_t DriveCount = 0;   // drive letters DOS reports, at most kMaxDrives
    int16_t CurrentDrive = 0;  // drive index of the menu on show, 0 = A
};

#endif  // KOB_BASE_DRIVES_H_
