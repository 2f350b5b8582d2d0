/*
 * Reads or changes the current DOS drive through INT 21h. Each call starts from a zeroed local
 * register block, so nothing carries over between calls, and the answer is the low byte of AX.
 */
#include "host/dos_drive.h"

#include "platform/platform.h"

namespace {

constexpr uint16_t kGetDrive = 0x1900;     // AH = 19h
constexpr uint16_t kSelectDrive = 0x0E00;  // AH = 0Eh, DL = drive

}  // namespace

uint8_t dos_get_drive() {
    DosRegs regs = {};
    regs.AX = kGetDrive;
    platform_int21(&regs);
    return regs.AX & 0xFF;
}

uint8_t dos_select_drive(uint8_t drive) {
    DosRegs regs = {};
    regs.AX = kSelectDrive;
    regs.DX = drive;
    platform_int21(&regs);
    return regs.AX & 0xFF;
}
