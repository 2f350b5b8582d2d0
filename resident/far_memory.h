// Words and bytes of real memory outside KOBHOST's segment, through FS,
// which gcc does not touch: the text screen and KOBHOST's blocks of DOS
// memory (the saved screen, the names of a file list).

#ifndef KOB_RESIDENT_FAR_MEMORY_H_
#define KOB_RESIDENT_FAR_MEMORY_H_

#include <stdint.h>

#include "platform/dos/int21_dos.h"

inline void far_put_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    uint32_t at = offset;
    asm volatile("movw %w0, %%fs\n\tmovb %b1, %%fs:(%2)"
                 :
                 : "r"(segment), "q"(value), "r"(at)
                 : "memory");
}

inline uint16_t far_word(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(dos_far_byte(segment, offset) |
                                 (dos_far_byte(segment, offset + 1) << 8));
}

inline void far_put_word(uint16_t segment, uint16_t offset, uint16_t value) {
    uint32_t at = offset;
    asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%2)"
                 :
                 : "r"(segment), "r"(value), "r"(at)
                 : "memory");
}

// Takes bytes of DOS memory; returns the block's segment, or 0 when DOS has
// none. The block belongs to the program whose PSP is current.
inline uint16_t far_allocate(uint16_t bytes) {
    DosRegs regs = dos_regs(kDosAllocate);
    regs.BX = static_cast<uint16_t>((bytes + (1u << kParagraphShift) - 1) >> kParagraphShift);
    dos_int21(&regs);
    return regs.Carry != 0 ? 0 : regs.AX;
}

#endif  // KOB_RESIDENT_FAR_MEMORY_H_
