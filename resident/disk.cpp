#include "resident/disk.h"

#include "kob_texts.h"
#include "platform/dos/int21_dos.h"
#include "platform/platform.h"
#include "protocol/ascii.h"
#include "protocol/bytes.h"
#include "protocol/cp932.h"
#include "protocol/host_protocol.h"
#include "resident/far_memory.h"
#include "resident/person.h"

namespace {

// A path KOB passes: its EntryPath holds 255 bytes and the NUL.
constexpr uint16_t kPathBytes = 256;
// DOS's functions for files by name.
constexpr uint8_t kDosAttributes = 0x43;  // AL = 0: CX = the attributes of DS:DX
constexpr uint8_t kDosSetDta = 0x1A;      // DS:DX = the disk transfer area
constexpr uint8_t kDosGetDta = 0x2F;      // ES:BX = the disk transfer area
constexpr uint8_t kDosFindFirst = 0x4E;   // CX = attributes, DS:DX = pattern
constexpr uint8_t kDosFindNext = 0x4F;
constexpr uint16_t kFolderAttribute = 0x10;
// FindFirst's record in the transfer area: the name from byte 1Eh, 13
// bytes with its NUL.
constexpr uint16_t kFindRecordBytes = 43;
constexpr uint16_t kFindNameAt = 0x1E;
constexpr uint16_t kFindNameBytes = 13;
constexpr uint16_t kNoteBytes = 400;

char Path[kPathBytes];

char Opened[kOpenedBytes];
uint16_t OpenedAt[kMaxOpenedFiles];
uint16_t OpenedCount;
uint16_t OpenedUsed;

uint8_t FindRecord[kFindRecordBytes];

// Copies the far path into Path; false when it has no NUL within Path.
bool read_path(uint16_t segment, uint16_t offset) {
    return platform_far_copy_text(Path, sizeof Path, FarPtr{segment, offset}) >= 0;
}

// DOS names ignore the case of ASCII letters, not of a double-byte
// character's trail byte.
bool same_path(const char* a, const char* b) {
    Cp932Walk w(a, text_length(a) + 1);
    for (; !w.done(); w.next()) {
        const char* p = a + w.At;
        const char* q = b + w.At;
        if (w.Size == 1 ? ascii_upper(*p) != ascii_upper(*q) : !bytes_equal(p, q, w.Size))
            return false;
        if (*p == '\0') return true;
    }
    return true;
}

void keep_path() {
    for (uint16_t i = 0; i < OpenedCount; ++i) {
        if (same_path(Opened + OpenedAt[i], Path)) return;
    }
    uint16_t length = static_cast<uint16_t>(text_length(Path) + 1);
    if (OpenedCount == kMaxOpenedFiles || OpenedUsed + length > kOpenedBytes) {
        char note[kNoteBytes];
        platform_format(note, sizeof note, kTextDosTableFull, static_cast<int>(OpenedCount), Path);
        person_notice(note);
        return;
    }
    bytes_copy(Opened + OpenedUsed, Path, length);
    OpenedAt[OpenedCount++] = OpenedUsed;
    OpenedUsed = static_cast<uint16_t>(OpenedUsed + length);
}

// The bytes of the pattern before its name: through its last '\' or ':'.
uint16_t folder_part(const char* pattern) {
    uint16_t part = 0;
    for (Cp932Walk w(pattern, text_length(pattern)); !w.done(); w.next()) {
        if (w.is('\\') || w.is(':')) part = static_cast<uint16_t>(w.At + 1);
    }
    return part;
}

bool find(uint8_t function) {
    DosRegs regs = dos_regs(function);
    regs.DX = near_offset(Path);
    dos_int21(&regs);
    return regs.Carry == 0;
}

// The names of the last file list, one after another with their NULs, in a
// block of DOS memory of kFoundBytes; 0 before disk_reserve.
uint16_t Names;
char Entry[kPathBytes];

uint16_t name_length(uint16_t at) {
    uint16_t n = 0;
    while (dos_far_byte(Names, static_cast<uint16_t>(at + n)) != 0) ++n;
    return n;
}

// True when the text sorts before the name at at, by their bytes.
bool before(const char* text, uint16_t at) {
    for (;; ++text, ++at) {
        uint8_t b = dos_far_byte(Names, at);
        if (static_cast<uint8_t>(*text) != b || b == 0) return static_cast<uint8_t>(*text) < b;
    }
}

// Puts Entry, length bytes with its NUL, among the used bytes of names
// found so far, sorted by their bytes as kob-host lists them: before the
// first greater name.
void insert_found(uint16_t used, uint16_t length) {
    uint16_t at = 0;
    while (at < used && !before(Entry, at)) at = static_cast<uint16_t>(at + name_length(at) + 1);
    for (uint16_t i = used; i > at; --i) {
        far_put_byte(Names, static_cast<uint16_t>(i - 1 + length),
                     dos_far_byte(Names, static_cast<uint16_t>(i - 1)));
    }
    for (uint16_t i = 0; i < length; ++i)
        far_put_byte(Names, static_cast<uint16_t>(at + i), static_cast<uint8_t>(Entry[i]));
}

}  // namespace

int16_t disk_open(uint16_t segment, uint16_t offset) {
    if (!read_path(segment, offset)) return 1;
    DosRegs regs = dos_regs(kDosAttributes, 0);
    regs.DX = near_offset(Path);
    dos_int21(&regs);
    bool exists = regs.Carry == 0;
    bool folder = exists && (regs.CX & kFolderAttribute) != 0;
    if (!folder) keep_path();
    return exists && !folder ? kOpenDone : 1;
}

bool disk_reserve() {
    Names = far_allocate(kFoundBytes);
    return Names != 0;
}

uint16_t disk_opened_count() {
    return OpenedCount;
}

const char* disk_opened_path(uint16_t i) {
    return Opened + OpenedAt[i];
}

void disk_file_list(uint16_t segment, uint16_t offset, uint16_t* pointers, uint16_t capacity,
                    FoundList* out) {
    *out = FoundList{
        .Count = 0, .Pointers = near_offset(pointers), .NamesSegment = Names, .NamesBytes = 0};
    if (Names == 0 || !read_path(segment, offset)) return;
    uint16_t part = folder_part(Path);
    if (part + kFindNameBytes > kPathBytes) return;  // no room to put a name after it
    DosRegs dta = dos_regs(kDosGetDta);
    dos_int21(&dta);
    DosRegs ours = dos_regs(kDosSetDta);
    ours.DX = near_offset(FindRecord);
    dos_int21(&ours);
    uint16_t count = 0;
    uint16_t used = 0;
    for (bool more = find(kDosFindFirst); more && count < capacity; more = find(kDosFindNext)) {
        const char* name = reinterpret_cast<const char*>(FindRecord + kFindNameAt);
        uint16_t length = static_cast<uint16_t>(part + text_length(name) + 1);
        if (used + length > kFoundBytes) break;
        bytes_copy(Entry, Path, part);
        bytes_copy(Entry + part, name, length - part);
        insert_found(used, length);
        used = static_cast<uint16_t>(used + length);
        ++count;
    }
    for (uint16_t i = 0, at = 0; i < count;
         ++i, at = static_cast<uint16_t>(at + name_length(at) + 1)) {
        pointers[i * 2] = at;
        pointers[i * 2 + 1] = Names;
    }
    out->Count = count;
    out->NamesBytes = used;
    DosRegs back = dos_regs(kDosSetDta);
    back.DS = dta.ES;
    back.DX = dta.BX;
    dos_int21(&back);
}
