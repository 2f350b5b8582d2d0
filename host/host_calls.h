// The host service calls: the only way KOB reaches the resident host.
//
// The host answers INT 21h with AH = 20h and AL = CAh; BL selects the group
// and BH the function (the values are protocol/host_protocol.h's). Every call
// goes through one static register block, HostRegs, that persists between
// calls: each call loads the registers from it and writes them all back, so a
// register that a call does not set holds the previous call's value. A
// pointer goes as its segment in ES and its offset in DX; where CL carries a
// byte, CH keeps its previous value. No call tests the carry flag.

#ifndef KOB_HOST_HOST_CALLS_H_
#define KOB_HOST_HOST_CALLS_H_

#include <stdint.h>

#include "platform/platform.h"
#include "protocol/host_protocol.h"

// The register block of every host call; zero at load.
extern DosRegs HostRegs;

// Asks for the host. Returns its version as BL x 100 + BH, or 0 when AX does
// not come back as "VM".
uint16_t host_check();

// Sends the host a signal code. The answer is ignored.
void host_signal(uint8_t code);

// Sends the host a command text. The answer is ignored.
void host_command(const char* text);

// Has the host show a text; value goes in CX. Returns when the host does.
void host_message(const char* text, int16_t value);

// Has the host run a menu from a MenuRecord, with the cursor's low byte as
// the starting position. Returns the host's signed result (CX) and writes
// the value the host answers (BX) into *cursor.
int16_t host_menu(const uint8_t* record, int16_t* cursor);

// Has the host open a file with a mode (its low byte is passed). Returns the
// host's answer (BX): 0 opened, 2 retry after a command, other = a new file.
int16_t host_open(const char* path, int16_t mode);

// Asks the host for the files that match a wildcard path, with a kind (its
// low byte is passed). Writes the number of names into *count and returns the
// list: *count far pointers (offset word, then segment word) to names.
FarPtr host_file_list(const char* path, int16_t kind, uint16_t* count);

#endif  // KOB_HOST_HOST_CALLS_H_
