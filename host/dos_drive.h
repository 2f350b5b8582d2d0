// The two DOS drive services that KOB uses, through INT 21h.
//
// They have a register block of their own: only the host calls share
// HostRegs.

#ifndef KOB_HOST_DOS_DRIVE_H_
#define KOB_HOST_DOS_DRIVE_H_

#include <stdint.h>

// DOS function 19h: returns the current drive, counted from 0 = A.
uint8_t dos_get_drive();

// DOS function 0Eh: selects a drive, counted from 0 = A, and returns the
// number of logical drive letters.
uint8_t dos_select_drive(uint8_t drive);

#endif  // KOB_HOST_DOS_DRIVE_H_
