// The link's wire format: how one INT 21h call travels between KOB and
// kob-host.
//
// The two programs share one end each of a socket pair of type
// SOCK_SEQPACKET, so every message is exactly one send and one receive and
// its size is known on arrival. KOB sends a request for every interrupt and
// waits for the one reply; kob-host answers each request before it reads the
// next. A message is a LinkHeader, which holds the register block, followed by
// PayloadBytes bytes:
//
//   a request: what the call passes at ES:DX, by the service's payload in
//              kHostServicePayloads (protocol/host_protocol.h): a text or path
//              without its NUL, or a MenuRecord as far as walk_menu_record
//              (protocol/menu_record.h) measures it; nothing for the others;
//   the reply to a file list: the CX names, each with its NUL;
//   every other reply: no payload.
//
// KOB's end (platform/posix/link_posix.cpp) and kob-host include this header
// and keep no copy of it; the end-to-end tests' own host reads the header's
// layout from `kob-host --version`, which prints kLinkHeaderFields. Any change
// to the layout or the meaning of a message must bump kLinkWireVersion, so
// that a KOB and a kob-host built apart refuse each other with a message
// instead of misreading each other.

#ifndef KOB_PROTOCOL_LINK_WIRE_H_
#define KOB_PROTOCOL_LINK_WIRE_H_

#include <stddef.h>
#include <stdint.h>

#include "protocol/dos_regs.h"
#include "protocol/host_protocol.h"

// The version of the format below. Bump it on every change.
inline constexpr uint16_t kLinkWireVersion = 1;

// The environment variable that names KOB's end of the socket pair: the
// descriptor as a decimal number.
inline constexpr char kLinkEnvironment[] = "KOB_HOST_FD";

// What a message is.
enum LinkKind : uint16_t {
    kLinkRequest = 1,  // KOB to kob-host: one interrupt
    kLinkReply = 2,    // kob-host to KOB: its answer
    kLinkRefused = 3,  // kob-host to KOB: the request spoke another version
};

// The fixed part of every message, in the machine's own byte order (both
// ends run on one machine): version (2 bytes), kind (2), payload length (4),
// the register block (9 words, 18 bytes), and 2 bytes of zero: 28 bytes.
struct LinkHeader {
    uint16_t Version;       // kLinkWireVersion of the sender
    uint16_t Kind;          // a LinkKind
    uint32_t PayloadBytes;  // the bytes after the header
    DosRegs Regs;           // the registers asked with, or answered
    uint16_t Reserved;      // zero
};
static_assert(sizeof(DosRegs) == 18, "the register block is nine words");
static_assert(sizeof(LinkHeader) == 28, "the header has no hidden padding");

// LinkHeader field by field, for a reader that is not C++: kob-host
// --version prints this table, and the end-to-end tests' own host packs its
// replies by it.
struct LinkHeaderField {
    const char* Name;
    uint32_t Offset;     // from the header's start
    uint32_t WordBytes;  // the bytes of one number: 2 or 4
    uint32_t Words;      // how many numbers of that size
};
inline constexpr LinkHeaderField kLinkHeaderFields[] = {
    {.Name = "version", .Offset = offsetof(LinkHeader, Version), .WordBytes = 2, .Words = 1},
    {.Name = "kind", .Offset = offsetof(LinkHeader, Kind), .WordBytes = 2, .Words = 1},
    {.Name = "payload_bytes", .Offset = offsetof(LinkHeader, PayloadBytes), .WordBytes = 4, .Words = 1},
    {.Name = "registers", .Offset = offsetof(LinkHeader, Regs), .WordBytes = 2, .Words = sizeof(DosRegs) / 2},
    {.Name = "reserved", .Offset = offsetof(LinkHeader, Reserved), .WordBytes = 2, .Words = 1},
};

// True when the table's fields follow each other without a gap and fill the
// header, so that a reader of the table reads the header right.
inline constexpr bool link_header_fields_fill_it() {
    uint32_t at = 0;
    for (const LinkHeaderField& field : kLinkHeaderFields) {
        if (field.Offset != at) return false;
        at += field.WordBytes * field.Words;
    }
    return at == sizeof(LinkHeader);
}
static_assert(link_header_fields_fill_it(), "kLinkHeaderFields is the header's layout");

// The message kinds by name, for the same readers.
struct LinkKindName {
    const char* Name;
    LinkKind Kind;
};
inline constexpr LinkKindName kLinkKindNames[] = {
    {.Name = "request", .Kind = kLinkRequest},
    {.Name = "reply", .Kind = kLinkReply},
    {.Name = "refused", .Kind = kLinkRefused},
};

// The file list lives in KOB's host area of one segment: the CX far pointers
// (kFarPointerBytes each) and the names with their NULs must fit in it
// together.
inline constexpr uint32_t kLinkListAreaBytes = kSegmentBytes;

// The largest payload: a file list filling the area, less the pointers of its
// one name; also more than the largest MenuRecord (an 8000-byte menu text
// and 3 bytes) or path.
inline constexpr uint32_t kLinkMaxPayload = kLinkListAreaBytes - kFarPointerBytes;

// The largest message either side sends or accepts.
inline constexpr uint32_t kLinkMaxMessage = sizeof(LinkHeader) + kLinkMaxPayload;

#endif  // KOB_PROTOCOL_LINK_WIRE_H_
