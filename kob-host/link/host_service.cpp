#include "kob-host/link/host_service.h"

#include <poll.h>
#include <string.h>

#include <algorithm>

#include "kob-host/records/cp932.h"
#include "kob-host/records/language.h"
#include "kob-host/records/shown_text.h"
#include "kob-host/run/stop_signal.h"
#include "kob_texts.h"
#include "protocol/link_wire.h"
#include "protocol/menu_record.h"

namespace {

struct Service {
    uint8_t Function;  // BH
    const char* Name;  // the transcript's "call"
    void (HostService::*Answer)(HostCall* call);
};

constexpr Service kServices[] = {
    {.Function = kHostCommandService, .Name = "command", .Answer = &HostService::command},
    {.Function = kHostMessageService, .Name = "message", .Answer = &HostService::message},
    {.Function = kHostMenuService, .Name = "menu", .Answer = &HostService::menu},
    {.Function = kHostOpenService, .Name = "open", .Answer = &HostService::open},
    {.Function = kHostFileListService, .Name = "file_list", .Answer = &HostService::file_list},
};

uint8_t low(uint16_t reg) { return reg & 0xFF; }
uint8_t high(uint16_t reg) { return reg >> 8; }
void set_low(uint16_t* reg, uint8_t value) { *reg = static_cast<uint16_t>((*reg & 0xFF00) | value); }

// Walks the MenuRecord a call passed: its strings into *entries, or, when
// entries is null, only its width and count bytes.
MenuRecordWalk walk_record(std::string_view record, std::vector<std::string>* entries) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
    uint32_t size = static_cast<uint32_t>(record.size());
    if (entries == nullptr) {
        return measure_menu_record(MenuRecordBytes{bytes}, std::min(size, kMenuRecordHeaderBytes));
    }
    return walk_menu_record(MenuRecordBytes{bytes}, size, [&](uint32_t start, uint32_t length) {
        entries->emplace_back(record.substr(start, length));
    });
}

// A notice about pattern (CP932): the pattern, then the message in the
// person's language, in UTF-8.
std::string pattern_notice(std::string_view pattern, const std::string& message) {
    return shown_cp932_text(pattern) + locale_to_utf8(message);
}

// What the person is told when a file list left names out: which list, how
// many, and why.
std::string left_out_notice(std::string_view pattern, uint32_t unheld, uint32_t cut) {
    return pattern_notice(pattern, trf(": %u names left out of the list (%u that DOS cannot hold, %u past KOB's "
                                       "%u KB host area)",
                                       unheld + cut, unheld, cut, kLinkListAreaBytes / 1024));
}

}  // namespace

bool HostService::program_gone() const {
    // One look at both, after every call: the program's end, and the link's.
    // A descriptor of -1 is passed over by poll.
    struct pollfd fds[2] = {{.fd = program_fd_, .events = POLLIN, .revents = 0},
                            {.fd = link_fd_, .events = 0, .revents = 0}};
    if (poll(fds, 2, 0) <= 0) return false;
    return fds[0].revents != 0 || (fds[1].revents & (POLLHUP | POLLERR)) != 0;
}

ReplyFault HostService::answer(DosRegs* regs, std::string_view payload, std::vector<std::string>* names) {
    names->clear();
    ++calls_;
    ReplyFault fault = faults_ != nullptr ? faults_->reply_fault(calls_) : ReplyFault{};
    if (fault.Hangup) return fault;
    HostCall call = {
        .Regs = regs, .Payload = payload, .Names = names, .Line = JsonLine(transcript_->enabled()), .Fault = &fault};
    dispatch(&call);
    // A call that a stop signal broke into (the menu the person was at), or
    // whose program died while it was being answered, goes unanswered and
    // unrecorded; one the transcript cannot record ends the run. The look for
    // the program's end keeps such a call out of the transcript; without one
    // it is left to the next wait on the link, which sees the end at once, so
    // a script run spends no system call on it between request and reply.
    bool gone = transcript_->enabled() && program_gone();
    if (stop_signal() != 0 || gone || !transcript_->write(call.Line)) fault.Hangup = true;
    return fault;
}

void HostService::dispatch(HostCall* call) {
    const DosRegs& r = *call->Regs;
    if (high(r.AX) == kDosGetDrive) return get_drive(call);
    if (high(r.AX) == kDosSelectDrive) return select_drive(call);
    if (r.AX != kHostFunction) return unknown(call);
    if (low(r.BX) == kHostSignalGroup) return signal(call);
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
    if (setup_.Absent) return;
    call->Regs->AX = kHostMark;
    call->Regs->BX = host_version_bx(setup_.Version);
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
    if (drive < drives_->Count) drives_->Current = drive;
    set_low(&call->Regs->AX, static_cast<uint8_t>(drives_->Count));
    call->Line.text("call", "select_drive").number("drive", drive).number("drives", drives_->Count);
}

void HostService::unknown(HostCall* call) {
    const DosRegs& r = *call->Regs;
    call->Line.text("call", "unknown").number("ax", r.AX).number("bx", r.BX).number("cx", r.CX).number("dx", r.DX);
}

void HostService::command(HostCall* call) { call->Line.text("text", call->Payload); }

void HostService::message(HostCall* call) {
    std::string shown(call->Payload);
    for (size_t at = 0; !run_definition_.empty() && (at = shown.find(run_definition_, at)) != std::string::npos;) {
        shown.replace(at, run_definition_.size(), person_definition_);
        at += person_definition_.size();
    }
    note_unread_definition(shown);
    person_->message(shown);
    call->Line.text("text", call->Payload).number("value", static_cast<int16_t>(call->Regs->CX));
}

void HostService::menu(HostCall* call) {
    bool entries_read = transcript_->enabled() || person_->reads_menu_entries();
    MenuShown shown = {.Width = 0, .Entries = {}, .Cursor = low(call->Regs->CX), .HostVersion = setup_.Version};
    MenuRecordWalk record = walk_record(call->Payload, entries_read ? &shown.Entries : nullptr);
    shown.Width = record.Width;
    uint8_t count = record.Count;
    MenuReply choice = person_->menu(shown);
    refresh_definition();
    call->Regs->CX = static_cast<uint16_t>(choice.Result);
    call->Regs->BX = static_cast<uint16_t>(choice.Cursor);
    call->Line.number("cursor", shown.Cursor).number("width", shown.Width).number("count", count);
    call->Line.texts("entries", shown.Entries).number("result", choice.Result).number("cursor_out", choice.Cursor);
}

void HostService::note_unread_definition(std::string_view text) {
    // KOB's text is "...(%s)", the path in the parentheses.
    std::string_view format = kTextDefinitionUnreadable;
    std::string_view opening = format.substr(0, format.find('(') + 1);
    if (text.starts_with(opening) && text.ends_with(')')) {
        unread_definition_ = std::string(text.substr(opening.size(), text.size() - opening.size() - 1));
    }
}

void HostService::refresh_definition() {
    std::vector<LeftOutLine> left_out;
    std::string err;
    if (definition_folder_ == nullptr || !definition_folder_->refresh(&left_out, &err)) return;
    for (const LeftOutLine& line : left_out) {
        person_->notice(left_out_message(definition_name_, line));
    }
}

void HostService::open(HostCall* call) {
    std::string local;
    int16_t fallback = default_open_answer(*drives_, call->Payload, &local);
    uint8_t mode = low(call->Regs->CX);
    int16_t result = person_->open(call->Payload, local, mode, fallback);
    call->Regs->BX = static_cast<uint16_t>(result);
    call->Line.text("path", call->Payload).number("mode", mode).number("result", result);
}

void HostService::file_list(HostCall* call) {
    uint8_t kind = low(call->Regs->CX);
    std::optional<std::vector<std::string>> answered = person_->list();
    ListFault fault = answered && faults_ != nullptr ? faults_->list_fault() : ListFault{};
    uint32_t unheld = 0;
    if (answered) {
        *call->Names = std::move(*answered);
    } else {
        DosFileList found = list_dos_files(*drives_, call->Payload);
        *call->Names = std::move(found.Names);
        unheld = found.LeftOut;
        if (!found.Unread.empty()) {
            person_->notice(pattern_notice(call->Payload, trf(": cannot read its folder: %s", system_error(found.Error))));
        }
    }
    uint32_t cut = fit_list_area(call->Names);
    call->Regs->CX = fault.Count.value_or(static_cast<uint16_t>(call->Names->size()));
    call->Fault->Unterminated = fault.Unterminated;
    call->Regs->BX = 0;
    call->Line.text("path", call->Payload).number("kind", kind).texts("names", *call->Names);
    person_->listed(call->Payload, call->Names->size());
    if (unheld + cut == 0) return;
    call->Line.number("left_out", unheld + cut);
    person_->notice(left_out_notice(call->Payload, unheld, cut));
}

void HostService::finish(bool signalled, int code) {
    JsonLine line(transcript_->enabled());
    line.number(signalled ? "signal" : "exit", code);
    transcript_->write(line);
}
