/*
 * Turns each host service into one INT 21h call on the shared HostRegs block. A wrapper loads its
 * pointer and CX, call_host adds the function code and selector, and the results are read from the
 * same block afterwards. They must be read before the next call overwrites them.
 */
#include "host/host_calls.h"

DosRegs HostRegs;

namespace {

// Keeps the high byte: 0xAB00 with value 0x0105 becomes 0xAB05.
void set_low_byte(uint16_t* reg, int16_t value) {
    *reg = static_cast<uint16_t>((*reg & 0xFF00) | (static_cast<uint16_t>(value) & 0x00FF));
}

void set_pointer(const void* p) {
    FarPtr far = platform_far_from_near(p);
    HostRegs.ES = far.Segment;
    HostRegs.DX = far.Offset;
}

// Issues the host interrupt for group and function, with the registers
// already set in HostRegs.
void call_host(uint8_t group, uint8_t function) {
    // AX and BX are reloaded every time because the previous call's answers were written back over
    // them.
    HostRegs.AX = kHostFunction;
    HostRegs.BX = static_cast<uint16_t>((function << 8) | group);
    platform_int21(&HostRegs);
}

}  // namespace

uint16_t host_check() {
    HostRegs.AX = kHostFunction;
    HostRegs.CX = kHostMark;
    platform_int21(&HostRegs);
    // With no host to answer, AX does not come back as the mark, and 0 stands for "no host".
    if (HostRegs.AX != kHostMark) return 0;
    // BL is the major part: BX = 0x2301 gives 1 x 100 + 35 = 135.
    return host_version(HostRegs.BX & 0xFF, HostRegs.BX >> 8);
}

void host_signal(uint8_t code) { call_host(kHostSignalGroup, code); }

void host_command(const char* text) {
    set_pointer(text);
    call_host(kHostServiceGroup, kHostCommandService);
}

void host_message(const char* text, int16_t value) {
    set_pointer(text);
    HostRegs.CX = static_cast<uint16_t>(value);
    call_host(kHostServiceGroup, kHostMessageService);
}

int16_t host_menu(const uint8_t* record, int16_t* cursor) {
    set_pointer(record);
    // Only CL carries the position, yet the answer replaces the whole of *cursor with the 16-bit
    // BX.
    set_low_byte(&HostRegs.CX, *cursor);
    call_host(kHostServiceGroup, kHostMenuService);
    *cursor = static_cast<int16_t>(HostRegs.BX);
    return static_cast<int16_t>(HostRegs.CX);
}

int16_t host_open(const char* path, int16_t mode) {
    set_pointer(path);
    set_low_byte(&HostRegs.CX, mode);
    call_host(kHostServiceGroup, kHostOpenService);
    return static_cast<int16_t>(HostRegs.BX);
}

FarPtr host_file_list(const char* path, int16_t kind, uint16_t* count) {
    set_pointer(path);
    set_low_byte(&HostRegs.CX, kind);
    call_host(kHostServiceGroup, kHostFileListService);
    *count = HostRegs.CX;
    return FarPtr{HostRegs.ES, HostRegs.BX};
}
