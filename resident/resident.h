// KOBHOST's resident part: what its INT 21h hook does once it is installed.
//
// The hook (hook.asm) sends five kinds of call here:
//   AX = 20CAh  the host: the installation check ("VM" and the version, or
//               no answer under /A), signals (BL = 3) and the five services
//               (BL = 4), answered from the script, or, under /R without
//               one, by the person at the screen (person.h) and from the
//               disk (disk.h);
//   AH = 19h, 0Eh  DOS's drive services, passed on to DOS and recorded with
//               DOS's answer;
//   AH = 4Ch    a program's end, recorded and passed on;
//   AX = 20CBh  KOBHOST's own calls from a later run of KOBHOST.COM (BX
//               selects one; they are not recorded).
// Every recorded call is written to the log at once, in the format of
// protocol/resident_log.h, with KOBHOST's own PSP made current for the write,
// since the log's handle belongs to it.

#ifndef KOB_RESIDENT_RESIDENT_H_
#define KOB_RESIDENT_RESIDENT_H_

#include <stdint.h>

#include "platform/platform.h"

// KOBHOST's own function, and the mark its identify call answers in AX.
inline constexpr uint16_t kPrivateFunction = 0x20CB;
inline constexpr uint16_t kPrivateMark = ('K' << 8) | 'H';

// KOBHOST's own calls, in BX. Both answer AX = kPrivateMark and ES = the
// resident program's segment (its PSP's).
enum PrivateCall : uint16_t {
    kPrivateIdentify = 0,
    kPrivateCloseLog = 1,  // closes the log; the resident answers nothing more
};

// How the resident host answers, set at install.
struct ResidentSetup {
    uint16_t HostVersion;  // 100 x BL + BH
    bool Absent;           // leave the installation check unanswered
    bool Person;           // answer from the screen and the disk, not the script
    uint16_t LogHandle;    // open in KOBHOST's own PSP
    bool LogOpen;
};

// The resident host's state.
extern ResidentSetup Resident;

extern "C" {

// The hook's entry point, which the INT 21h vector points at once installed.
void kobhost_int21_entry();

// The vector the hook passes calls on to: DOS's handler before KOBHOST, as a
// far address (segment in the high word).
extern uint32_t kobhost_old_int21;

// Answers or records one call; see the header comment. Returns 0 when *regs
// holds the answer, 1 when the call goes on to DOS unchanged.
int kobhost_on_int21(DosRegs* regs);
}

// Writes the log's header. Returns 0, or 1 when it could not be written.
int16_t resident_write_log_header();

// Closes the log; nothing is written after it.
void resident_close_log();

// Makes psp DOS's current PSP, whose handle table its file calls use, and
// returns the one that was: KOBHOST's own files (the log, its font) are
// read and written with its own PSP made current for the call.
uint16_t resident_swap_psp(uint16_t psp);

#endif  // KOB_RESIDENT_RESIDENT_H_
