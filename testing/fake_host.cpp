#include "testing/fake_host.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "base/run_state.h"
#include "host/host_calls.h"
#include "platform/posix/far_posix.h"
#include "testing/platform_hooks.h"

namespace {

FakeHost* Active = nullptr;

// The host's area: room for the pointers and names of one file list.
constexpr size_t kAreaBytes = 0x10000;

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
    if (p == nullptr || available < 2) return;
    call->Width = p[0];
    call->Count = p[1];
    size_t at = 2;
    for (int i = 0; i <= call->Count && at < available; ++i) {
        const char* s = reinterpret_cast<const char*>(p + at);
        size_t n = strnlen(s, available - at);
        call->Entries.emplace_back(s, n);
        at += n + 1;
    }
}

}  // namespace

FakeHost::FakeHost() : area_(kAreaBytes) {
    run_state_reset();
    HostRegs = DosRegs{};
    far_forget_all();
    platform_test_set_clock(nullptr);
    platform_test_fail_allocations_after(-1);
    platform_test_capture_output(true);
    Active = this;
    previous_ = platform_set_int21(handle);
}

FakeHost::~FakeHost() {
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

void FakeHost::answer(DosRegs* regs) {
    RecordedCall call;
    call.Regs = *regs;
    uint8_t ah = regs->AX >> 8;
    if (ah == 0x19) {
        call.Kind = "get_drive";
        regs->AX = static_cast<uint16_t>((regs->AX & 0xFF00) | Drive);
    } else if (ah == 0x0E) {
        call.Kind = "select_drive";
        uint8_t dl = regs->DX & 0xFF;
        if (dl < DriveCount) Drive = dl;
        regs->AX = static_cast<uint16_t>((regs->AX & 0xFF00) | DriveCount);
    } else if (regs->AX == kHostFunction) {
        answer_service(regs, &call);
    } else {
        call.Kind = "unknown";
    }
    Calls.push_back(call);
}

void FakeHost::answer_service(DosRegs* regs, RecordedCall* call) {
    uint8_t bl = regs->BX & 0xFF;
    uint8_t bh = regs->BX >> 8;
    if (bl == kHostSignalGroup) {
        call->Kind = "signal";
        return;
    }
    if (bl != kHostServiceGroup) {
        call->Kind = "check";
        if (Absent) return;
        regs->AX = kHostMark;
        regs->BX = static_cast<uint16_t>((Version / 100) | ((Version % 100) << 8));
        return;
    }
    call->Text = text_at(regs->ES, regs->DX);
    switch (bh) {
        case kHostCommandService: call->Kind = "command"; break;
        case kHostMessageService: call->Kind = "message"; break;
        case kHostMenuService: {
            call->Kind = "menu";
            call->Text.clear();
            read_record(*regs, call);
            MenuAnswer a = MenuAnswers.empty() ? MenuAnswer{-1, 0, true} : MenuAnswers.front();
            if (!MenuAnswers.empty()) MenuAnswers.pop_front();
            regs->CX = static_cast<uint16_t>(a.Result);
            if (!a.KeepCursor) regs->BX = static_cast<uint16_t>(a.Cursor);
            break;
        }
        case kHostOpenService: {
            call->Kind = "open";
            int16_t result = OpenAnswers.empty() ? 0 : OpenAnswers.front();
            if (!OpenAnswers.empty()) OpenAnswers.pop_front();
            regs->BX = static_cast<uint16_t>(result);
            break;
        }
        case kHostFileListService:
            call->Kind = "file_list";
            answer_list(regs);
            break;
        default: call->Kind = "unknown"; break;
    }
}

// Lays the list out in the host's area: the far pointers first, then the
// names, each with its NUL unless the answer says otherwise.
void FakeHost::answer_list(DosRegs* regs) {
    ListAnswer a = ListAnswers.empty() ? ListAnswer{} : ListAnswers.front();
    if (!ListAnswers.empty()) ListAnswers.pop_front();
    std::fill(area_.begin(), area_.end(), 0);
    size_t at = a.Names.size() * 4;
    size_t end = area_.size();
    for (size_t i = 0; i < a.Names.size() && at < end; ++i) {
        area_[i * 4] = at & 0xFF;
        area_[i * 4 + 1] = (at >> 8) & 0xFF;
        area_[i * 4 + 2] = kHostAreaSegment & 0xFF;
        area_[i * 4 + 3] = kHostAreaSegment >> 8;
        const std::string& name = a.Names[i];
        size_t n = std::min(name.size(), end - at);
        memcpy(area_.data() + at, name.data(), n);
        at += n;
        if (a.Terminated || i + 1 < a.Names.size()) at += 1;
        if (!a.Terminated && i + 1 == a.Names.size()) end = at;
    }
    far_set_host_area(area_.data(), static_cast<uint32_t>(std::min(end, area_.size())));
    regs->ES = kHostAreaSegment;
    regs->BX = 0;
    regs->CX = static_cast<uint16_t>(a.Count >= 0 ? a.Count : static_cast<int>(a.Names.size()));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
