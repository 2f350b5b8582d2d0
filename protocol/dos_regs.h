// The words of a DOS call: the register block of one INT 21h call, the
// handler that answers one, and the far pointer its segment and offset
// registers form.
//
// KOB, its platforms and every host pass these; they stand on nothing else of
// KOB, so that the protocol above them and the platform seam beside them can
// share them.

#ifndef KOB_PROTOCOL_DOS_REGS_H_
#define KOB_PROTOCOL_DOS_REGS_H_

#include <stdint.h>

// The register block of one INT 21h call. Carry is 0 or 1.
struct DosRegs {
    uint16_t AX, BX, CX, DX, SI, DI;
    uint16_t Carry;
    uint16_t ES, DS;
};

// A handler of INT 21h: reads its request from the registers and writes its
// answer back into them.
typedef void (*Int21Handler)(DosRegs* regs);

// A DOS far pointer: segment and offset.
struct FarPtr {
    uint16_t Segment;
    uint16_t Offset;
};

// The bytes one segment addresses: a 16-bit offset's reach.
inline constexpr uint32_t kSegmentBytes = 0x10000;

#endif  // KOB_PROTOCOL_DOS_REGS_H_
