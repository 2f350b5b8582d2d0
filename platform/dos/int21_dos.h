// The real INT 21h, for the DOS programs (KOB.COM and KOBHOST.COM).
//
// Both are tiny-model .COM programs: code, data and stack share one segment,
// so CS = DS = ES = SS and a near pointer is an offset in it. The two entry
// points are in int21_dos.asm; they load the register block, issue the call
// and store the answer, carry flag included, back into the block.

#ifndef KOB_PLATFORM_DOS_INT21_DOS_H_
#define KOB_PLATFORM_DOS_INT21_DOS_H_

#include <stdint.h>

#include "platform/platform.h"
#include "protocol/host_protocol.h"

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

// The DOS functions KOB's programs call for themselves, in AH. The drive
// functions, which the hosts answer too, are in protocol/host_protocol.h.
enum DosFunction : uint8_t {
    kDosSetVector = 0x25,     // AL = vector, DS:DX = handler
    kDosGetDate = 0x2A,       // CX year, DH month, DL day, AL weekday
    kDosGetTime = 0x2C,       // CH hour, CL minute, DH second
    kDosStayResident = 0x31,  // AL = exit code, DX = paragraphs kept
    kDosGetVector = 0x35,     // AL = vector; ES:BX = handler
    kDosCreateFile = 0x3C,    // DS:DX = path, CX = attributes; AX = handle
    kDosOpenFile = 0x3D,      // AL = 0: read only; DS:DX = path; AX = handle
    kDosCloseFile = 0x3E,     // BX = handle
    kDosReadFile = 0x3F,      // BX handle, CX bytes, DS:DX buffer; AX = read
    kDosWriteFile = 0x40,     // BX handle, CX bytes, DS:DX bytes; AX = written
    kDosAllocate = 0x48,      // BX = paragraphs; AX = the block's segment
    kDosRelease = 0x49,       // ES = the block's segment
    kDosExit = 0x4C,          // AL = exit code
    kDosSetPsp = 0x50,        // BX = the PSP's segment
    kDosGetPsp = 0x51,        // BX = the PSP's segment
};

// A paragraph, the unit of DOS memory: 16 bytes.
inline constexpr uint16_t kParagraphShift = 4;

// The register block of a call of function (and AL), with DS and ES the
// program's own segment and every other register 0.
inline DosRegs dos_regs(uint8_t function, uint8_t al = 0) {
    DosRegs regs = {};
    regs.AX = static_cast<uint16_t>((function << 8) | al);
    regs.DS = regs.ES = dos_segment();
    return regs;
}

// The byte at segment:offset of real memory, read through FS, which gcc
// does not touch.
inline uint8_t dos_far_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    uint32_t at = offset;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "r"(at) : "memory");
    return value;
}

// The offset of one of the program's own objects in its segment.
inline uint16_t near_offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

#endif  // KOB_PLATFORM_DOS_INT21_DOS_H_
