// The log KOBHOST.COM writes: every call it answers or records, in binary.
//
// KOBHOST (resident/) is the resident host for testing KOB.COM under DOS. It
// writes this log to a file opened at install, and `kob-host --dos-log LOG`
// (kob-host/link/resident_log.cpp) turns it into the transcript that kob-host
// itself writes, so that one set of expected transcripts serves both
// platforms. Both include this header and keep no copy of it. Any change to
// the layout or the meaning of a record must bump kDosLogVersion, so that a
// converter and a KOBHOST built apart refuse each other's logs instead of
// misreading them.
//
// The file is a DosLogHeader followed by records, each a DosLogRecord and
// then PassedBytes and AnswerBytes bytes:
//
//   passed: what the call passes at ES:DX, by the service's payload in
//           kHostServicePayloads (protocol/host_protocol.h): a text or path
//           without its NUL, or a MenuRecord as far as walk_menu_record
//           (protocol/menu_record.h) measures it within its segment;
//           nothing for the others;
//   answer to a file list: the CX names, each with its NUL;
//   every other record: none.
//
// Numbers are little-endian words, as DOS and this machine both keep them.

#ifndef KOB_PROTOCOL_RESIDENT_LOG_H_
#define KOB_PROTOCOL_RESIDENT_LOG_H_

#include <stdint.h>

#include "protocol/dos_regs.h"

// The version of the format below. Bump it on every change.
inline constexpr uint16_t kDosLogVersion = 1;

// The first four bytes of a log.
inline constexpr char kDosLogMagic[4] = {'K', 'H', 'L', 'G'};

// DosLogHeader.Flags: the installation check was left unanswered (/A).
inline constexpr uint16_t kDosLogAbsent = 1;

// The start of the file: magic (4 bytes), version (2), the host version
// KOBHOST reports as 100 x BL + BH (2), flags (2), 2 bytes of zero: 12 bytes.
struct DosLogHeader {
    char Magic[4];
    uint16_t Version;
    uint16_t HostVersion;
    uint16_t Flags;
    uint16_t Reserved;
};
static_assert(sizeof(DosLogHeader) == 12, "the log header has no hidden padding");

// What a record is.
enum DosLogKind : uint16_t {
    kDosLogCall = 1,  // an INT 21h call: the host's (AX = 20CAh), 19h or 0Eh
    kDosLogExit = 2,  // function 4Ch: the program ended, AL of Asked its code
};

// One record: kind (2 bytes), the registers as asked (18) and as answered
// (18), the bytes passed (2) and answered (2) that follow it: 42 bytes.
// For 19h and 0Eh the answer is DOS's own.
struct DosLogRecord {
    uint16_t Kind;
    DosRegs Asked;
    DosRegs Answered;
    uint16_t PassedBytes;
    uint16_t AnswerBytes;
};
static_assert(sizeof(DosLogRecord) == 42, "the log record has no hidden padding");

#endif  // KOB_PROTOCOL_RESIDENT_LOG_H_
