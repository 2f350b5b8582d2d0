#include "resident/resident.h"

#include "platform/dos/int21_dos.h"
#include "protocol/bytes.h"
#include "protocol/host_protocol.h"
#include "protocol/menu_record.h"
#include "protocol/resident_log.h"
#include "resident/disk.h"
#include "resident/person.h"
#include "resident/screen.h"
#include "resident/script.h"

ResidentSetup Resident;

namespace {

// The words of a far pointer in the file list: offset, then segment.
constexpr uint16_t kFarPointerWords = kFarPointerBytes / sizeof(uint16_t);

uint8_t low(uint16_t reg) { return reg & 0xFF; }
uint8_t high(uint16_t reg) { return reg >> 8; }

// Bytes at segment:offset, as the log records them.
struct FarBytes {
    uint16_t Segment;
    uint16_t Offset;
    // Zero means there is nothing to log; Segment and Offset then do not matter.
    uint16_t Length;
};

// The length of the NUL-terminated text at segment:offset, without the NUL;
// a text is cut where its segment ends.
uint16_t far_text_length(uint16_t segment, uint16_t offset) {
    // Held in 32 bits so that it can reach the segment's end; a 16-bit offset would wrap to 0 and
    // go on reading from the start.
    uint32_t at = offset;
    while (at < kSegmentBytes && dos_far_byte(segment, static_cast<uint16_t>(at)) != 0) ++at;
    return static_cast<uint16_t>(at - offset);
}

// The length of the MenuRecord at segment:offset, cut where the segment
// ends.
uint16_t far_record_length(uint16_t segment, uint16_t offset) {
    auto read = [segment, offset](uint32_t i) {
        return dos_far_byte(segment, static_cast<uint16_t>(offset + i));
    };
    return static_cast<uint16_t>(measure_menu_record(read, kSegmentBytes - offset).Length);
}

// What a call passes at ES:DX.
FarBytes passed_bytes(const DosRegs& r) {
    // ES:DX is read only for a host call whose group and service, in BL and BH, carry a payload;
    // for other calls it may point anywhere.
    HostPayload payload = r.AX == kHostFunction ? host_payload_of(low(r.BX), high(r.BX)) : kNoPayload;
    uint16_t length = 0;
    if (payload == kTextPayload) length = far_text_length(r.ES, r.DX);
    if (payload == kRecordPayload) length = far_record_length(r.ES, r.DX);
    return FarBytes{r.ES, r.DX, length};
}

// ---------------------------------------------------------------------------
// The answers.

// The far pointers of the file list last answered.
uint16_t ListPointers[kMaxListNames * kFarPointerWords];

// With Absent set the registers go back as they came, so the caller finds no host mark.
void answer_check(DosRegs* r) {
    if (Resident.Absent) return;
    r->AX = kHostMark;
    r->BX = host_version_bx(Resident.HostVersion);
}

void answer_menu(DosRegs* r) {
    // Once the queue is used up, each further menu is left with the caller's own cursor: CX = 3 on
    // entry gives CX = -1 and BX = 3.
    int16_t result = kMenuLeft;
    int16_t cursor = low(r->CX);
    if (Answers.MenuNext < Answers.MenuCount) {
        const QueuedMenu& m = Answers.Menus[Answers.MenuNext++];
        result = m.Result;
        if (m.HasCursor) cursor = m.Cursor;
    }
    r->CX = static_cast<uint16_t>(result);
    r->BX = static_cast<uint16_t>(cursor);
}

void answer_open(DosRegs* r) {
    r->BX = Answers.OpenNext < Answers.OpenCount ? static_cast<uint16_t>(Answers.Opens[Answers.OpenNext++])
                                                 : uint16_t{kOpenDone};
}

// Answers the next list of the script, or none; the names' far pointers go
// in ListPointers. Writes where the names lie into *names.
void answer_file_list(DosRegs* r, FarBytes* names) {
    uint16_t own = dos_segment();
    uint16_t count = 0;
    uint16_t at = 0;
    if (Answers.ListNext < Answers.ListCount) {
        const QueuedList& list = Answers.Lists[Answers.ListNext++];
        at = list.First;
        for (; count < list.Count; ++count) {
            // Names lie end to end, each with its NUL. With First 10 and the names A.C and B.C,
            // the pointers go to 10 and 14, at ends at 18, and 8 bytes are logged.
            uint16_t* pointer = ListPointers + count * kFarPointerWords;
            pointer[0] = near_offset(Answers.Names + at);
            pointer[1] = own;
            at = static_cast<uint16_t>(at + text_length(Answers.Names + at) + 1);
        }
        *names = FarBytes{own, near_offset(Answers.Names + list.First),
                          static_cast<uint16_t>(at - list.First)};
    }
    // With no list left CX is 0 and *names keeps the caller's empty value. The pointers stay valid
    // only until the next list overwrites ListPointers.
    r->CX = count;
    r->ES = own;
    r->BX = near_offset(ListPointers);
}

// The answers of a person at the screen (KOBHOST /R without a script).

void ask_person_menu(DosRegs* r) {
    MenuReply reply = person_menu(r->ES, r->DX, low(r->CX), Resident.HostVersion);
    r->CX = static_cast<uint16_t>(reply.Result);
    r->BX = static_cast<uint16_t>(reply.Cursor);
}

void ask_disk_list(DosRegs* r, FarBytes* names) {
    FoundList list;
    // Must run before ES is set below, since ES:DX still holds the caller's argument. The names
    // found lie in a segment of their own, from offset 0.
    disk_file_list(r->ES, r->DX, ListPointers, kMaxListNames, &list);
    r->CX = list.Count;
    r->ES = dos_segment();
    r->BX = list.Pointers;
    *names = FarBytes{list.NamesSegment, 0, list.NamesBytes};
}

void answer_person(DosRegs* r, FarBytes* answer) {
    if (low(r->BX) == kHostSignalGroup) {
        if (high(r->BX) == kBellSignal) screen_bell();
        return;
    }
    if (low(r->BX) != kHostServiceGroup) return answer_check(r);
    switch (high(r->BX)) {
        case kHostMenuService: return ask_person_menu(r);
        case kHostMessageService: return person_message(r->ES, r->DX);
        case kHostOpenService: r->BX = static_cast<uint16_t>(disk_open(r->ES, r->DX)); return;
        case kHostFileListService: return ask_disk_list(r, answer);
        default: return;  // commands and unknown services need no answer
    }
}

// Answers the host's call; writes the bytes of a file list's names into
// *answer.
void answer_host(DosRegs* r, FarBytes* answer) {
    if (Resident.Person) return answer_person(r, answer);
    if (low(r->BX) == kHostSignalGroup) return;
    if (low(r->BX) != kHostServiceGroup) return answer_check(r);
    switch (high(r->BX)) {
        case kHostMenuService: return answer_menu(r);
        case kHostOpenService: return answer_open(r);
        case kHostFileListService: return answer_file_list(r, answer);
        default: return;  // commands, messages and unknown services need no answer
    }
}

// ---------------------------------------------------------------------------
// The log.

void write_log(FarBytes bytes) {
    // DOS takes a write of zero bytes as an order to set the file's size at the current position,
    // not as a call that does nothing.
    if (bytes.Length == 0) return;
    DosRegs regs = dos_regs(kDosWriteFile);
    regs.BX = Resident.LogHandle;
    regs.CX = bytes.Length;
    regs.DS = bytes.Segment;
    regs.DX = bytes.Offset;
    dos_int21(&regs);
}


void log_record(DosLogKind kind, const DosRegs& asked, const DosRegs& answered, FarBytes passed,
                FarBytes answer) {
    if (!Resident.LogOpen) return;
    DosLogRecord record = {.Kind = kind, .Asked = asked, .Answered = answered,
                           .PassedBytes = passed.Length, .AnswerBytes = answer.Length};
    uint16_t caller = resident_swap_psp(dos_segment());
    write_log(FarBytes{dos_segment(), near_offset(&record),
                       sizeof record});
    write_log(passed);
    write_log(answer);
    resident_swap_psp(caller);
}

int private_call(DosRegs* r) {
    // The mark and the segment are returned for any BX, so closing the log also identifies the
    // host.
    if (r->BX == kPrivateCloseLog) resident_close_log();
    r->AX = kPrivateMark;
    r->ES = dos_segment();
    return 0;
}

}  // namespace

int kobhost_on_int21(DosRegs* regs) {
    if (regs->AX == kPrivateFunction) return private_call(regs);
    FarBytes none = {0, 0, 0};
    if (high(regs->AX) == kDosExit) {
        // Logged beforehand, with the same registers as question and answer, because an exit does
        // not come back with a result.
        log_record(kDosLogExit, *regs, *regs, none, none);
        return 1;
    }
    // The answer overwrites regs in place, so the log needs this copy.
    DosRegs asked = *regs;
    FarBytes passed = passed_bytes(asked);
    FarBytes answer = none;
    if (high(regs->AX) == kDosGetDrive || high(regs->AX) == kDosSelectDrive) {
        // The drive calls go to the earlier handler, so the log shows its real result.
        dos_call_vector(regs, kobhost_old_int21);
    } else {
        answer_host(regs, &answer);
    }
    log_record(kDosLogCall, asked, *regs, passed, answer);
    return 0;
}

int16_t resident_write_log_header() {
    DosLogHeader header = {.Magic = {}, .Version = kDosLogVersion, .HostVersion = Resident.HostVersion,
                           .Flags = static_cast<uint16_t>(Resident.Absent ? kDosLogAbsent : 0),
                           .Reserved = 0};
    bytes_copy(header.Magic, kDosLogMagic, sizeof header.Magic);
    DosRegs regs = dos_regs(kDosWriteFile);
    regs.BX = Resident.LogHandle;
    regs.CX = sizeof header;
    regs.DX = near_offset(&header);
    dos_int21(&regs);
    // A full disk gives a short count without carry, so both are checked; 0 means the whole header
    // was written.
    return regs.Carry != 0 || regs.AX != sizeof header;
}

void resident_close_log() {
    if (!Resident.LogOpen) return;
    uint16_t caller = resident_swap_psp(dos_segment());
    DosRegs regs = dos_regs(kDosCloseFile);
    regs.BX = Resident.LogHandle;
    dos_int21(&regs);
    resident_swap_psp(caller);
    Resident.LogOpen = false;
}

uint16_t resident_swap_psp(uint16_t psp) {
    DosRegs get = dos_regs(kDosGetPsp);
    dos_int21(&get);
    DosRegs set = dos_regs(kDosSetPsp);
    set.BX = psp;
    dos_int21(&set);
    return get.BX;
}
