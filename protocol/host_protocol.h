// The host protocol: what KOB and its resident host say to each other.
//
// KOB reaches the host through INT 21h with AH = 20h and AL = CAh; BL selects
// the group and BH the function. Every value both sides must agree on is
// here, once: the function and its services, what each service passes at
// ES:DX, the menu's results, the mark byte, the open modes and answers, the
// signal codes and the file list's kind. KOB's client wrappers (host/), the
// link to kob-host, kob-host itself, KOBHOST and the tests' fake host all
// include this header; none keeps a copy of a value.

#ifndef KOB_PROTOCOL_HOST_PROTOCOL_H_
#define KOB_PROTOCOL_HOST_PROTOCOL_H_

#include <stdint.h>

// The host's interrupt function: AH = 20h, AL = CAh.
inline constexpr uint16_t kHostFunction = 0x20CA;
// The installation check's mark, "VM": 'V' in the high byte.
inline constexpr uint16_t kHostMark = ('V' << 8) | 'M';

// A host version as KOB counts it, 100 x major + minor (1.35 is 135), from
// its two parts.
inline constexpr uint16_t host_version(uint8_t major, uint8_t minor) {
    return static_cast<uint16_t>(major * 100 + minor);
}
// The installation check's answer in BX for a version: BL = major, BH = minor.
inline constexpr uint16_t host_version_bx(uint16_t version) {
    return static_cast<uint16_t>((version / 100) | ((version % 100) << 8));
}

// The groups in BL. Any other BL asks for the installation check.
inline constexpr uint8_t kHostSignalGroup = 3;
inline constexpr uint8_t kHostServiceGroup = 4;

// The services of group 4, in BH.
inline constexpr uint8_t kHostCommandService = 0x08;
inline constexpr uint8_t kHostMessageService = 0x10;
inline constexpr uint8_t kHostMenuService = 0x15;
inline constexpr uint8_t kHostOpenService = 0x20;
inline constexpr uint8_t kHostFileListService = 0x21;

// What a call passes at ES:DX.
enum HostPayload : uint8_t {
    kNoPayload,      // nothing: the check and the signals
    kTextPayload,    // a NUL-terminated text or path
    kRecordPayload,  // a MenuRecord (see protocol/menu_record.h)
};

// One row of the service table: a service and what it passes.
struct HostServicePayload {
    uint8_t Service;
    HostPayload Payload;
};

// Every service of group 4 and its payload; the link and KOBHOST both read it.
inline constexpr HostServicePayload kHostServicePayloads[] = {
    {.Service = kHostCommandService, .Payload = kTextPayload},
    {.Service = kHostMessageService, .Payload = kTextPayload},
    {.Service = kHostMenuService, .Payload = kRecordPayload},
    {.Service = kHostOpenService, .Payload = kTextPayload},
    {.Service = kHostFileListService, .Payload = kTextPayload},
};

// The payload of a call with these BL and BH: kNoPayload for the signal
// group, the check and an unknown service.
inline constexpr HostPayload host_payload_of(uint8_t group, uint8_t service) {
    if (group != kHostServiceGroup) return kNoPayload;
    for (const HostServicePayload& row : kHostServicePayloads) {
        if (row.Service == service) return row.Payload;
    }
    return kNoPayload;
}

// The menu's results (CX) and what the cursor (BX) then holds.
inline constexpr int16_t kMenuOutOfMemory = -2;  // KOB could not build the record; never the host's
inline constexpr int16_t kMenuLeft = -1;     // the person left the menu
inline constexpr int16_t kMenuChosen = 0;    // BX: the chosen position
inline constexpr int16_t kMenuDrive = 1;     // BX: kPreviousDrive or kNextDrive
inline constexpr int16_t kMenuToggled = 2;   // BX: the toggled item (see below)
inline constexpr int16_t kPreviousDrive = 1;
inline constexpr int16_t kNextDrive = 2;

// A host's reply to a menu: the result (CX) and the cursor value (BX).
struct MenuReply {
    int16_t Result;  // one of the kMenu* results
    int16_t Cursor;  // position, index or drive step, by result
};

// From this host version on (100 x major + minor) a toggle's BX is the
// item's menu position, from 1; before it, the item's index, from 0.
inline constexpr int16_t kPositionHostVersion = 135;

// The version the stand-in hosts (kob-host, KOBHOST, the tests' fake host)
// report unless told another: the newest host KOB knows, so that a toggle
// answers a position. Their transcripts agree because they agree on it.
inline constexpr uint16_t kStandInHostVersion = kPositionHostVersion;

// The first byte of a marked item in the menu text; an unmarked item's is a
// blank.
inline constexpr char kMarked = '*';
inline constexpr char kUnmarked = ' ';

// The open modes (CL of the open service).
inline constexpr int16_t kOpenNormal = 0;
inline constexpr int16_t kOpenReadOnly = 2;

// The open service's answers (BX): any other value means the file did not
// exist and was opened as a new one.
inline constexpr int16_t kOpenDone = 0;
inline constexpr int16_t kOpenRetry = 2;  // the host asks for a command and the open again

// The signal that rings the bell: KOB sends it before the missing-file message.
inline constexpr uint8_t kBellSignal = 5;

// The kind (CL) of a file-list request: the regular files matching the path.
inline constexpr int16_t kFileListKind = 1;

// The longest path KOB takes, as an entry or as a name of a file list: a
// longer name in a list would be passed over.
inline constexpr uint16_t kHostPathMax = 255;

// The far pointer of one name in a file list: offset word, then segment word.
inline constexpr uint16_t kFarPointerBytes = 4;

// DOS's own functions, in AH, that KOB calls and every host side answers or
// records beside the host's.
inline constexpr uint8_t kDosSelectDrive = 0x0E;  // DL = drive; AL = the drive count
inline constexpr uint8_t kDosGetDrive = 0x19;     // AL = the current drive, 0 = A

#endif  // KOB_PROTOCOL_HOST_PROTOCOL_H_
