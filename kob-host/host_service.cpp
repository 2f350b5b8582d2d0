/*
 * Answers one DOS call at a time: a request arrives as registers and a payload, and the reply goes
 * back in the same registers and, for a file list, in names. answer() wraps the request in a
 * HostCall, dispatch() picks a handler from AX and BX, and the handler consults the setup, the
 * person or the drives and adds its fields to the transcript line. That line is written only after
 * the handler returns, and a failed write turns the reply into a hangup. The call count and the
 * current drive carry over between calls.
 */
#include "kob-host/host_service.h"

#include "host/host_calls.h"
#include "kob-host/stop_signal.h"
#include "protocol/link_wire.h"

namespace {

struct Service {
    uint8_t Function;  // BH
    const char* Name;  // the transcript's "call"
    void (HostService::*Answer)(HostCall* call);
};

// dispatch() writes Name before it runs Answer, so these handlers add only their own fields. A BH
// with no row here ends in unknown().
constexpr Service kServices[] = {
    {.Function = kHostCommandService, .Name = "command", .Answer = &HostService::command},
    {.Function = kHostMessageService, .Name = "message", .Answer = &HostService::message},
    {.Function = kHostMenuService, .Name = "menu", .Answer = &HostService::menu},
    {.Function = kHostOpenService, .Name = "open", .Answer = &HostService::open},
    {.Function = kHostFileListService, .Name = "file_list", .Answer = &HostService::file_list},
};

uint8_t low(uint16_t reg) { return reg & 0xFF; }
uint8_t high(uint16_t reg) { return reg >> 8; }
// The high byte stays as the caller sent it: 0x1903 with value 2 becomes 0x1902.
void set_low(uint16_t* reg, uint8_t value) { *reg = static_cast<uint16_t>((*reg & 0xFF00) | value); }

// The strings of a MenuRecord after its width and count bytes: count + 1 of
// them, as far as the record holds them.
std::vector<std::string> record_entries(std::string_view record) {
    std::vector<std::string> entries;
    if (record.size() < 2) return entries;
    // The cast keeps a count byte of 0xFF at 255, so 256 strings are wanted; as a signed char it
    // would give 0.
    size_t wanted = static_cast<uint8_t>(record[1]) + 1u;
    std::string_view rest = record.substr(2);
    while (entries.size() < wanted && !rest.empty()) {
        // A last string without a NUL runs to the end of the record. Two NULs in a row give an
        // empty entry, which keeps later entries at their index.
        size_t nul = std::min(rest.find('\0'), rest.size());
        entries.emplace_back(rest.substr(0, nul));
        rest.remove_prefix(std::min(nul + 1, rest.size()));
    }
    return entries;
}

// Keeps the names that fit KOB's host area with their far pointers.
void fit_list_area(std::vector<std::string>* names) {
    uint32_t used = 0;
    size_t kept = 0;
    for (; kept < names->size(); ++kept) {
        // Each name costs its far pointer, its text and a NUL. The first one that does not fit
        // ends the list, even if a shorter one follows, so what is kept is an unbroken run from
        // the start.
        uint32_t need = kLinkFarPointerBytes + static_cast<uint32_t>((*names)[kept].size()) + 1;
        if (used + need > kLinkListAreaBytes) break;
        used += need;
    }
    names->resize(kept);
}

}  // namespace

ReplyFault HostService::answer(DosRegs* regs, std::string_view payload, std::vector<std::string>* names) {
    names->clear();
    // The call is counted even when it is hung up on. A hangup chosen here leaves the registers
    // alone and writes no transcript line.
    ReplyFault fault = person_->reply_fault(++calls_);
    if (fault.Hangup) return fault;
    HostCall call = {
        .Regs = regs, .Payload = payload, .Names = names, .Line = JsonLine(transcript_->enabled()), .Fault = &fault};
    dispatch(&call);
    // A call that a stop signal broke into (the menu the person was at) goes
    // unanswered; one the transcript cannot record ends the run.
    if (stop_signal() != 0 || !transcript_->write(call.Line)) fault.Hangup = true;
    return fault;
}

void HostService::dispatch(HostCall* call) {
    const DosRegs& r = *call->Regs;
    // The drive calls are told by AH alone, whatever AL holds, so they are tested before AX is
    // compared as a whole.
    if (high(r.AX) == kDosGetDrive) return get_drive(call);
    if (high(r.AX) == kDosSelectDrive) return select_drive(call);
    if (r.AX != kHostFunction) return unknown(call);
    if (low(r.BX) == kHostSignalGroup) return signal(call);
    // Any BL other than the two groups counts as the presence check, not as an unknown call.
    if (low(r.BX) != kHostServiceGroup) return check(call);
    for (const Service& s : kServices) {
        if (s.Function != high(r.BX)) continue;
        call->Line.text("call", s.Name);
        return (this->*s.Answer)(call);
    }
    unknown(call);
}

void HostService::check(HostCall* call) {
    call->Line.text("call", "check").boolean("answered", !setup_.Absent);
    // An absent host leaves AX and BX as they came, so the caller finds no mark.
    if (setup_.Absent) return;
    call->Regs->AX = kHostMark;
    // Major version in BL, minor in BH: 330 gives 3 and 30, so BX is 0x1E03.
    call->Regs->BX = static_cast<uint16_t>((setup_.Version / 100) | ((setup_.Version % 100) << 8));
    call->Line.number("version", setup_.Version);
}

void HostService::signal(HostCall* call) {
    uint8_t code = high(call->Regs->BX);
    person_->signal(code);
    call->Line.text("call", "signal").number("code", code);
}

void HostService::get_drive(HostCall* call) {
    set_low(&call->Regs->AX, drives_->Current);
    call->Line.text("call", "get_drive").number("drive", drives_->Current);
}

void HostService::select_drive(HostCall* call) {
    uint8_t drive = low(call->Regs->DX);
    // With a Count of 3, drives 0 to 2 can be selected; 3 leaves Current alone, and the reply
    // still carries the count.
    if (drive < drives_->Count) drives_->Current = drive;
    set_low(&call->Regs->AX, static_cast<uint8_t>(drives_->Count));
    call->Line.text("call", "select_drive").number("drive", drive).number("drives", drives_->Count);
}

void HostService::unknown(HostCall* call) {
    const DosRegs& r = *call->Regs;
    call->Line.text("call", "unknown").number("ax", r.AX).number("bx", r.BX).number("cx", r.CX).number("dx", r.DX);
}

// The command is only recorded; the registers go back unchanged.
void HostService::command(HostCall* call) { call->Line.text("text", call->Payload); }

void HostService::message(HostCall* call) {
    person_->message(std::string(call->Payload));
    call->Line.text("text", call->Payload).number("value", static_cast<int16_t>(call->Regs->CX));
}

void HostService::menu(HostCall* call) {
    std::string_view record = call->Payload;
    // Splitting the record is skipped when neither the transcript nor the person uses the strings,
    // so empty Entries need not mean an empty menu.
    bool entries_read = transcript_->enabled() || person_->reads_menu_entries();
    MenuShown shown = {
        .Width = record.size() > 0 ? static_cast<uint8_t>(record[0]) : uint8_t{0},
        .Entries = entries_read ? record_entries(record) : std::vector<std::string>{},
        .Cursor = low(call->Regs->CX),
        .HostVersion = setup_.Version,
    };
    // Taken from the record itself, as Entries may be unread or cut short.
    uint8_t count = record.size() > 1 ? static_cast<uint8_t>(record[1]) : 0;
    MenuChoice choice = person_->menu(shown);
    call->Regs->CX = static_cast<uint16_t>(choice.Result);
    call->Regs->BX = static_cast<uint16_t>(choice.Cursor);
    call->Line.number("cursor", shown.Cursor).number("width", shown.Width).number("count", count);
    call->Line.texts("entries", shown.Entries).number("result", choice.Result).number("cursor_out", choice.Cursor);
}

void HostService::open(HostCall* call) {
    std::string local;
    // The default answer is worked out first, so the person can return it unchanged.
    int16_t fallback = default_open_answer(*drives_, call->Payload, &local);
    uint8_t mode = low(call->Regs->CX);
    int16_t result = person_->open(local, mode, fallback);
    call->Regs->BX = static_cast<uint16_t>(result);
    call->Line.text("path", call->Payload).number("mode", mode).number("result", result);
}

void HostService::file_list(HostCall* call) {
    uint8_t kind = low(call->Regs->CX);
    // No value means the person leaves the list to the drives; an empty list is an answer of its
    // own.
    std::optional<std::vector<std::string>> answered = person_->list();
    ListFault fault = answered ? person_->list_fault() : ListFault{};
    *call->Names = answered ? std::move(*answered) : list_dos_files(*drives_, call->Payload);
    // Must come before CX is set, so that the count matches the names kept unless the fault
    // overrides it.
    fit_list_area(call->Names);
    call->Regs->CX = fault.Count.value_or(static_cast<uint16_t>(call->Names->size()));
    call->Fault->Unterminated = fault.Unterminated;
    call->Regs->BX = 0;
    call->Line.text("path", call->Payload).number("kind", kind).texts("names", *call->Names);
}

void HostService::finish(bool signalled, int code) {
    JsonLine line(transcript_->enabled());
    line.number(signalled ? "signal" : "exit", code);
    transcript_->write(line);
}
