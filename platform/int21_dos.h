// The real INT 21h, for the DOS programs (KOB.COM and KOBHOST.COM).
//
// Both are tiny-model .COM programs: code, data and stack share one segment,
// so CS = DS = ES = SS and a near pointer is an offset in it. The two entry
// points are in int21_dos.asm; they load the register block, issue the call
// and store the answer, carry flag included, back into the block.

#ifndef KOB_PLATFORM_INT21_DOS_H_
#define KOB_PLATFORM_INT21_DOS_H_

#include <stdint.h>

#include "platform/platform.h"

extern "C" {

// Issues INT 21h with *regs and writes the answer back into *regs.
void dos_int21(DosRegs* regs);

// Calls the INT 21h handler at the far address vector (segment in the high
// word, offset in the low word) as the interrupt would: flags pushed, then a
// far call. A resident program uses it to pass a call on to the DOS it
// hooked. The answer goes back into *regs.
void dos_call_vector(DosRegs* regs, uint32_t vector);

// The segment the program runs in: its PSP's.
uint16_t dos_segment();
}

#endif  // KOB_PLATFORM_INT21_DOS_H_
