#include "resident/font_cache.h"

#include "platform/dos/int21_dos.h"
#include "protocol/cp932.h"
#include "resident/resident.h"

namespace {

// The file's layout (texts/gen_font.py): 256 half-width glyphs by their
// byte, then a full-width glyph for each lead byte 81h-9Fh, E0h-FCh and
// each trail byte 40h-FCh.
constexpr uint16_t kHalfSlots = 256;
constexpr uint8_t kFirstLead = 0x81, kLastLowLead = 0x9F, kFirstHighLead = 0xE0,
                  kLastLead = 0xFC;
constexpr uint8_t kFirstTrail = 0x40, kLastTrail = 0xFC;
constexpr uint32_t kTrails = kLastTrail - kFirstTrail + 1;
constexpr uint32_t kLeads = (kLastLowLead - kFirstLead + 1) + (kLastLead - kFirstHighLead + 1);
constexpr uint32_t kFullStart = uint32_t{kHalfSlots} * kGlyphRows;
constexpr uint32_t kFontBytes = kFullStart + kLeads * kTrails * kFullGlyphBytes;

// The glyphs kept: a menu's box shows a few dozen characters at most.
constexpr uint16_t kCachedGlyphs = 48;
constexpr uint16_t kNoCode = 0xFFFF;  // FFh is no lead byte

// Read only, and not handed to the programs KOBHOST runs.
constexpr uint8_t kOpenReadNotInherited = 0x80;
constexpr uint8_t kDosSeek = 0x42;  // AL = 0: from the start, CX:DX the offset

struct FontCache {
    uint16_t Handle;
    bool Open;
    uint16_t Code[kCachedGlyphs];
    uint8_t Glyph[kCachedGlyphs][kFullGlyphBytes];
    uint16_t Next;  // the slot taken next, in turn
    uint8_t Blank[kFullGlyphBytes];
};

FontCache Font;

// Where a character's glyph lies in the file, or 0 outside the font.
uint32_t glyph_offset(uint16_t code, bool full) {
    if (!full) return code < kHalfSlots ? uint32_t{code} * kGlyphRows : 0;
    uint8_t lead = static_cast<uint8_t>(code >> 8), trail = static_cast<uint8_t>(code);
    if (!cp932_is_lead_byte(lead) || trail < kFirstTrail || trail > kLastTrail) return 0;
    uint32_t row = lead <= kLastLowLead ? lead - kFirstLead
                                        : (kLastLowLead - kFirstLead + 1) + (lead - kFirstHighLead);
    return kFullStart + (row * kTrails + (trail - kFirstTrail)) * kFullGlyphBytes;
}

// Seeks to offset and reads bytes into out, in KOBHOST's own PSP. Returns
// the bytes read, or 0 after an error.
uint16_t read_at(uint32_t offset, void* out, uint16_t bytes) {
    uint16_t caller = resident_swap_psp(dos_segment());
    DosRegs seek = dos_regs(kDosSeek, 0);
    seek.BX = Font.Handle;
    seek.CX = static_cast<uint16_t>(offset >> 16);
    seek.DX = static_cast<uint16_t>(offset);
    dos_int21(&seek);
    DosRegs read = dos_regs(kDosReadFile);
    read.BX = Font.Handle;
    read.CX = bytes;
    read.DX = near_offset(out);
    if (seek.Carry == 0 && bytes > 0) dos_int21(&read);
    resident_swap_psp(caller);
    return seek.Carry != 0 || read.Carry != 0 ? 0 : read.AX;
}

}  // namespace

bool font_open(const char* path) {
    DosRegs open = dos_regs(kDosOpenFile, kOpenReadNotInherited);
    open.DX = near_offset(path);
    dos_int21(&open);
    if (open.Carry != 0) return false;
    Font.Handle = open.AX;
    for (uint16_t& code : Font.Code) code = kNoCode;
    // The seek to the file's end gives its size.
    DosRegs seek = dos_regs(kDosSeek, 2);
    seek.BX = Font.Handle;
    dos_int21(&seek);
    uint32_t end = (uint32_t{seek.DX} << 16) | seek.AX;
    Font.Open = seek.Carry == 0 && end == kFontBytes;
    if (!Font.Open) {
        DosRegs close = dos_regs(kDosCloseFile);
        close.BX = Font.Handle;
        dos_int21(&close);
    }
    return Font.Open;
}

const uint8_t* font_glyph(uint16_t code, bool full) {
    uint32_t offset = glyph_offset(code, full);
    if (!Font.Open || (offset == 0 && (full || code != 0))) return Font.Blank;
    uint16_t key = full ? code : static_cast<uint16_t>(code | 0xFF00);  // FFxxh: a half-width byte
    for (uint16_t i = 0; i < kCachedGlyphs; ++i) {
        if (Font.Code[i] == key) return Font.Glyph[i];
    }
    uint16_t slot = Font.Next;
    Font.Next = static_cast<uint16_t>((Font.Next + 1) % kCachedGlyphs);
    uint16_t bytes = full ? kFullGlyphBytes : kGlyphRows;
    if (read_at(offset, Font.Glyph[slot], bytes) != bytes) {
        Font.Code[slot] = kNoCode;
        return Font.Blank;
    }
    Font.Code[slot] = key;
    return Font.Glyph[slot];
}
