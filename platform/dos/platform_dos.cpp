// The DOS side of the seam: files, printing, heap and clock through real
// INT 21h calls. KOB.COM runs in the tiny model, so a near pointer is an
// offset in the one segment that CS, DS, ES and SS all hold.

#include "platform/format_text.h"
#include "platform/dos/int21_dos.h"
#include "platform/line_search.h"
#include "platform/platform.h"

namespace {

Int21Handler Vector = dos_int21;

// ---------------------------------------------------------------------------
// Line input: one 3Fh read of a block, then records gathered from it. The
// records are those of fgets; see platform_file_next_record.

// Files open at once: the definition file is read by one reader at a time.
constexpr int kMaxFiles = 2;
// The block read from the file at a time.
constexpr uint16_t kBlockBytes = 512;

struct LineFile {
    bool Open;
    bool Eof;
    uint16_t Handle;  // DOS's
    uint16_t Start;   // first unread byte of Block
    uint16_t End;     // one past the last byte read into Block
    char Block[kBlockBytes];
    char Record[kPlatformRecordLimit];  // the record last handed out
};

LineFile Files[kMaxFiles];

LineFile* file_of(int16_t handle) {
    if (handle < 0 || handle >= kMaxFiles || !Files[handle].Open) return nullptr;
    return &Files[handle];
}

// Reads the next block; returns false at the end of the file or on an error,
// which ends reading as the end of the file does.
bool refill(LineFile* f) {
    DosRegs regs = dos_regs(kDosReadFile);
    regs.BX = f->Handle;
    regs.CX = kBlockBytes;
    regs.DX = near_offset(f->Block);
    dos_int21(&regs);
    f->Start = 0;
    f->End = regs.Carry != 0 ? 0 : regs.AX;
    if (f->End == 0) f->Eof = true;
    return f->End > 0;
}

// ---------------------------------------------------------------------------
// Printing: the texts are written as they are, in CP932, the code page of a
// Japanese DOS console.

// The longest text one print writes: the banner and start-up messages.
constexpr uint16_t kPrintBytes = 1024;

bool write_all(uint16_t handle, const char* p, uint16_t n) {
    while (n > 0) {
        DosRegs regs = dos_regs(kDosWriteFile);
        regs.BX = handle;
        regs.CX = n;
        regs.DX = near_offset(p);
        dos_int21(&regs);
        if (regs.Carry != 0 || regs.AX == 0 || regs.AX > n) return false;
        p += regs.AX;
        n = static_cast<uint16_t>(n - regs.AX);
    }
    return true;
}

}  // namespace

void platform_int21(DosRegs* regs) { Vector(regs); }

Int21Handler platform_set_int21(Int21Handler handler) {
    Int21Handler old = Vector;
    Vector = handler != nullptr ? handler : dos_int21;
    return old;
}

int16_t platform_file_open(const char* path) {
    for (int16_t h = 0; h < kMaxFiles; ++h) {
        LineFile& f = Files[h];
        if (f.Open) continue;
        DosRegs regs = dos_regs(kDosOpenFile, 0);
        regs.DX = near_offset(path);
        dos_int21(&regs);
        if (regs.Carry != 0) return -1;
        f.Open = true;
        f.Eof = false;
        f.Handle = regs.AX;
        f.Start = f.End = 0;
        return h;
    }
    return -1;
}

const char* platform_file_next_record(int16_t handle, uint16_t limit, uint16_t* length) {
    *length = 0;
    LineFile* f = file_of(handle);
    if (f == nullptr) return "";
    // KOB reads records of a line buffer's size; a longer limit is held to it.
    uint16_t want = limit <= sizeof f->Record ? limit - 1u : sizeof f->Record - 1u;
    uint16_t n = 0;
    while (n < want) {
        if (f->Start == f->End && !refill(f)) break;
        char c = f->Block[f->Start++];
        f->Record[n++] = c;
        if (c == '\n') break;
    }
    *length = n;
    return f->Record;
}

void platform_file_skip_to_line(int16_t handle, const PlatformLineStarts* starts) {
    LineFile* f = file_of(handle);
    if (f == nullptr) return;
    // The reader stands at a line's start.
    bool line_start = true;
    while (f->Start < f->End || refill(f)) {
        const char* from = f->Block + f->Start;
        const char* end = f->Block + f->End;
        const char* found = line_search_find(from, end, line_start, starts);
        if (found != nullptr) {
            f->Start = static_cast<uint16_t>(found - f->Block);
            return;
        }
        line_start = end[-1] == '\n';
        f->Start = f->End;
    }
}

int16_t platform_file_eof(int16_t handle) {
    LineFile* f = file_of(handle);
    return f == nullptr || f->Eof;
}

void platform_file_close(int16_t handle) {
    LineFile* f = file_of(handle);
    if (f == nullptr) return;
    DosRegs regs = dos_regs(kDosCloseFile);
    regs.BX = f->Handle;
    dos_int21(&regs);
    f->Open = false;
}

int16_t platform_print(PlatformStream stream, const char* format, ...) {
    char text[kPrintBytes];
    va_list args;
    va_start(args, format);
    int16_t n = format_text(text, sizeof text, format, args);
    va_end(args);
    uint16_t length = n >= 0 ? static_cast<uint16_t>(n) : sizeof text - 1u;
    return write_all(stream, text, length) ? 0 : 1;
}

namespace {

// The blocks that may lie outside KOB's segment before one inside is found:
// small holes left below it, such as the environment a resident program
// released.
constexpr int kMaxOutsideBlocks = 8;

// Allocates paragraphs of DOS memory. Returns the block's segment, or 0.
uint16_t dos_allocate(uint16_t paragraphs) {
    DosRegs regs = dos_regs(kDosAllocate);
    regs.BX = paragraphs;
    dos_int21(&regs);
    return regs.Carry != 0 ? 0 : regs.AX;
}

void dos_release(uint16_t segment) {
    DosRegs regs = dos_regs(kDosRelease);
    regs.ES = segment;
    dos_int21(&regs);
}

// The near pointer of a block at segment, or null when the block does not lie
// wholly inside KOB's segment.
void* near_block(uint16_t segment, uint16_t size) {
    uint16_t own = dos_segment();
    uint32_t offset = static_cast<uint32_t>(segment - own) << kParagraphShift;
    if (segment <= own || offset + size > kSegmentBytes) return nullptr;
    return reinterpret_cast<void*>(offset);
}

}  // namespace

// A block of DOS memory serves as a near pointer only when it lies wholly
// inside KOB's segment; the start-up shrank KOB's own block so that DOS finds
// room just after it. Blocks that DOS finds elsewhere first are held until
// one inside is found, then released.
void* platform_alloc(uint16_t size) {
    uint16_t paragraphs = static_cast<uint16_t>((size + ((1u << kParagraphShift) - 1)) >> kParagraphShift);
    if (paragraphs == 0) paragraphs = 1;
    uint16_t outside[kMaxOutsideBlocks];
    int held = 0;
    void* block = nullptr;
    while (block == nullptr) {
        uint16_t segment = dos_allocate(paragraphs);
        if (segment == 0) break;
        block = near_block(segment, size);
        if (block != nullptr) break;
        if (held == kMaxOutsideBlocks) {
            dos_release(segment);
            break;
        }
        outside[held++] = segment;
    }
    while (held > 0) dos_release(outside[--held]);
    return block;
}

void platform_free(void* block) {
    if (block == nullptr) return;
    dos_release(static_cast<uint16_t>(dos_segment() + (near_offset(block) >> kParagraphShift)));
}

void platform_local_time(PlatformTime* out) {
    DosRegs date = dos_regs(kDosGetDate);
    dos_int21(&date);
    DosRegs time = dos_regs(kDosGetTime);
    dos_int21(&time);
    out->Year = date.CX;
    out->Month = static_cast<uint8_t>(date.DX >> 8);
    out->Day = static_cast<uint8_t>(date.DX & 0xFF);
    out->Weekday = static_cast<uint8_t>(date.AX & 0xFF);
    out->Hour = static_cast<uint8_t>(time.CX >> 8);
    out->Minute = static_cast<uint8_t>(time.CX & 0xFF);
    out->Second = static_cast<uint8_t>(time.DX >> 8);
}
