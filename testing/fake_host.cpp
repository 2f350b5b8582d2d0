/*
 * Answers INT 21h calls in process through a handler that stays installed while the object lives.
 * The static handler reaches the object through Active; answer then copies the registers, sorts
 * the call by AX, lets an answerer write its reply into the same registers, and appends the record
 * to Calls. Menu, open and list replies come off the front of their queues, one per call. Active,
 * the hook and the far table are shared by the whole process, so one FakeHost may live at a time.
 */
#include "testing/fake_host.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "host/host_calls.h"
#include "platform/posix/far_posix.h"
#include "protocol/host_protocol.h"
#include "protocol/link_wire.h"
#include "protocol/menu_record.h"
#include "testing/far_table.h"
#include "testing/platform_hooks.h"

namespace {

FakeHost* Active = nullptr;

// Stops at the first NUL or at the end of the resolved bytes, so a text without a NUL is recorded
// without reading beyond its memory.
std::string text_at(uint16_t segment, uint16_t offset) {
    uint32_t available;
    const uint8_t* p = far_resolve(FarPtr{segment, offset}, &available);
    if (p == nullptr) return "";
    const void* nul = memchr(p, '\0', available);
    size_t n = nul != nullptr ? static_cast<const uint8_t*>(nul) - p : available;
    return std::string(reinterpret_cast<const char*>(p), n);
}

void read_record(const DosRegs& regs, RecordedCall* call) {
    uint32_t available;
    const uint8_t* p = far_resolve(FarPtr{regs.ES, regs.DX}, &available);
    if (p == nullptr) return;
    // The walk reports each string as an offset from p and a length; a record that does not
    // resolve leaves Width and Count 0 and Entries empty.
    MenuRecordWalk walk = walk_menu_record(MenuRecordBytes{p}, available, [&](uint32_t start, uint32_t length) {
        call->Entries.emplace_back(reinterpret_cast<const char*>(p + start), length);
    });
    call->Width = walk.Width;
    call->Count = walk.Count;
}

}  // namespace

FakeHost::FakeHost() : area_(kLinkListAreaBytes) {
    HostRegs = DosRegs{};
    far_forget_all();
    platform_test_set_clock(nullptr);
    platform_test_fail_allocations_after(-1);
    platform_test_capture_output(true);
    // Set before the hook goes in, because handle dereferences Active on every call.
    Active = this;
    previous_ = platform_set_int21(handle);
}

FakeHost::~FakeHost() {
    // The hook goes first, so that no call reaches handle once Active is null.
    platform_set_int21(previous_);
    platform_test_capture_output(false);
    platform_test_fail_allocations_after(-1);
    platform_test_set_clock(nullptr);
    Active = nullptr;
}

std::vector<RecordedCall> FakeHost::calls(const std::string& kind) const {
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : Calls) {
        if (c.Kind == kind) out.push_back(c);
    }
    return out;
}

std::string FakeHost::kinds() const {
    std::string out;
    for (const RecordedCall& c : Calls) out += (out.empty() ? "" : " ") + c.Kind;
    return out;
}

void FakeHost::handle(DosRegs* regs) { Active->answer(regs); }

// A call the fake answers: its function (AH, or BH for the host's services),
// the kind it is recorded as, and its answerer (null: it needs no answer).
struct FakeHost::Answerer {
    uint8_t Function;
    const char* Kind;
    void (FakeHost::*Answer)(DosRegs* regs);
};

// DOS's drive functions, by AH.
const FakeHost::Answerer FakeHost::kDosFunctions[] = {
    {.Function = kDosGetDrive, .Kind = "get_drive", .Answer = &FakeHost::answer_get_drive},
    {.Function = kDosSelectDrive, .Kind = "select_drive", .Answer = &FakeHost::answer_select_drive},
};

// The host's services (BL = 4), by BH.
const FakeHost::Answerer FakeHost::kServices[] = {
    {.Function = kHostCommandService, .Kind = "command", .Answer = nullptr},
    {.Function = kHostMessageService, .Kind = "message", .Answer = nullptr},
    {.Function = kHostMenuService, .Kind = "menu", .Answer = &FakeHost::answer_menu},
    {.Function = kHostOpenService, .Kind = "open", .Answer = &FakeHost::answer_open},
    {.Function = kHostFileListService, .Kind = "file_list", .Answer = &FakeHost::answer_list},
};

void FakeHost::answer(DosRegs* regs) {
    RecordedCall call;
    // Copied before any answerer runs, since the answerers overwrite these registers with the
    // reply.
    call.Regs = *regs;
    call.Kind = "unknown";
    if (regs->AX == kHostFunction) {
        answer_host(regs, &call);
    } else {
        // Only AH selects a drive function; AL is ignored here.
        dispatch(kDosFunctions, regs->AX >> 8, regs, &call);
    }
    Calls.push_back(call);
}

// A function that is not in the table leaves the kind as "unknown" and the registers untouched.
void FakeHost::dispatch(std::span<const Answerer> table, uint8_t function, DosRegs* regs, RecordedCall* call) {
    for (const Answerer& a : table) {
        if (a.Function != function) continue;
        call->Kind = a.Kind;
        if (a.Answer != nullptr) (this->*a.Answer)(regs);
        return;
    }
}

void FakeHost::answer_host(DosRegs* regs, RecordedCall* call) {
    uint8_t bl = regs->BX & 0xFF;
    uint8_t bh = regs->BX >> 8;
    if (bl == kHostSignalGroup) {
        call->Kind = "signal";
        return;
    }
    // Any group other than signal and service is answered as an installation check.
    if (bl != kHostServiceGroup) {
        call->Kind = "check";
        answer_check(regs);
        return;
    }
    HostPayload payload = host_payload_of(bl, bh);
    // An unknown service is recorded with the text it may point at.
    if (payload != kRecordPayload) call->Text = text_at(regs->ES, regs->DX);
    // ES:DX is read before dispatch, because answer_list replaces ES and refills the host's area.
    if (payload == kRecordPayload) read_record(*regs, call);
    dispatch(kServices, bh, regs, call);
}

void FakeHost::answer_check(DosRegs* regs) {
    if (Absent) return;
    regs->AX = kHostMark;
    regs->BX = host_version_bx(Version);
}

void FakeHost::answer_get_drive(DosRegs* regs) {
    regs->AX = static_cast<uint16_t>((regs->AX & 0xFF00) | Drive);
}

void FakeHost::answer_select_drive(DosRegs* regs) {
    uint8_t dl = regs->DX & 0xFF;
    // A drive out of range changes nothing, yet the count is still reported: with 26 drives, DL =
    // 26 keeps the current one.
    if (dl < DriveCount) Drive = dl;
    regs->AX = static_cast<uint16_t>((regs->AX & 0xFF00) | DriveCount);
}

void FakeHost::answer_menu(DosRegs* regs) {
    MenuAnswer a = MenuAnswers.empty() ? MenuAnswer{kMenuLeft, 0, true} : MenuAnswers.front();
    if (!MenuAnswers.empty()) MenuAnswers.pop_front();
    // A negative result travels as its 16-bit pattern, so -1 becomes FFFFh.
    regs->CX = static_cast<uint16_t>(a.Result);
    if (!a.KeepCursor) regs->BX = static_cast<uint16_t>(a.Cursor);
}

void FakeHost::answer_open(DosRegs* regs) {
    int16_t result = OpenAnswers.empty() ? kOpenDone : OpenAnswers.front();
    if (!OpenAnswers.empty()) OpenAnswers.pop_front();
    regs->BX = static_cast<uint16_t>(result);
}

// Lays the list out in the host's area: the far pointers from TableOffset
// on, then the names, each with its NUL unless the answer says otherwise.
void FakeHost::answer_list(DosRegs* regs) {
    ListAnswer a = ListAnswers.empty() ? ListAnswer{} : ListAnswers.front();
    if (!ListAnswers.empty()) ListAnswers.pop_front();
    // The zero fill supplies the NUL after each name; the loop below merely steps over it.
    std::fill(area_.begin(), area_.end(), 0);
    size_t table = a.TableOffset;
    size_t at = table + a.Names.size() * kFarPointerBytes;
    // In an area of 65536 bytes, three 4-byte pointers from FFFCh end at 65544, so the names start
    // at offset 8, just behind the wrapped part.
    if (table != 0) at %= area_.size();  // the names follow a table that wrapped
    size_t end = area_.size();
    for (size_t i = 0; i < a.Names.size() && at < end; ++i) {
        const size_t words[] = {at, kHostAreaSegment};  // offset, then segment, low byte first
        for (size_t b = 0; b < kFarPointerBytes; ++b) {
            // Byte b comes from word b / 2, low half first: offset 1234h is stored as 34h, 12h.
            // The modulo carries a pointer past the area's end to its start.
            area_[(table + i * kFarPointerBytes + b) % area_.size()] = (words[b / 2] >> (8 * (b % 2))) & 0xFF;
        }
        const std::string& name = a.Names[i];
        size_t n = std::min(name.size(), end - at);
        memcpy(area_.data() + at, name.data(), n);
        at += n;
        if (a.Terminated || i + 1 < a.Names.size()) at += 1;
        // Ending the area right behind the last name leaves no byte there for a NUL, so a reader
        // meets the limit instead.
        if (!a.Terminated && i + 1 == a.Names.size()) end = at;
    }
    far_set_host_area(area_.data(), static_cast<uint32_t>(std::min(end, area_.size())));
    regs->ES = kHostAreaSegment;
    regs->BX = a.TableOffset;
    // A negative Count gives the true number of names; Count 5 with two names announces three
    // entries beyond the table.
    regs->CX = static_cast<uint16_t>(a.Count >= 0 ? a.Count : static_cast<int>(a.Names.size()));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    // Binary mode keeps line ends and CP932 bytes exactly as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
