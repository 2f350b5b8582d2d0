#include "resident/vga_screen.h"

#include "resident/far_memory.h"
#include "resident/font_cache.h"

namespace {

constexpr uint16_t kVgaSegment = 0xA000;
constexpr uint16_t kLineBytes = kVgaColumns;  // a pixel line: 640 pixels of one bit a plane
constexpr uint16_t kGraphicsMode = 0x0012;
constexpr uint16_t kDisplayCombination = 0x1A00;  // AL = 1Ah when supported; BL the display
constexpr uint8_t kVgaColour = 0x08, kVgaMono = 0x07;
constexpr uint16_t kLoad8x8Font = 0x1112;  // text of 50 rows on a VGA
constexpr uint8_t kTextRows = 25;

// The graphics controller: its index port, and the registers KOBHOST sets
// for write mode 0 with set/reset, where the bit mask picks the pixels of a
// byte that take the set/reset colour and the latches keep the rest.
constexpr uint16_t kGraphicsPort = 0x3CE;
constexpr uint8_t kSetReset = 0, kEnableSetReset = 1, kBitMask = 8;
constexpr uint8_t kAllPlanes = 0x0F, kAllPixels = 0xFF;
constexpr uint8_t kNibble = 4;

void graphics_register(uint8_t index, uint8_t value) {
    uint16_t word = static_cast<uint16_t>((value << 8) | index);
    asm volatile("outw %w0, %w1" : : "a"(word), "d"(kGraphicsPort));
}

uint16_t video(uint16_t ax, uint16_t bx) {
    asm volatile("push %%bp\n\tint $0x10\n\tpop %%bp"
                 : "+a"(ax), "+b"(bx)
                 :
                 : "cx", "dx", "si", "di", "cc", "memory");
    return bx;
}

// Puts the pixels of mask at offset in colour; the others keep theirs.
void put_pixels(uint16_t offset, uint8_t mask, uint8_t colour) {
    graphics_register(kSetReset, colour);
    graphics_register(kBitMask, mask);
    (void)dos_far_byte(kVgaSegment, offset);  // loads the latches
    far_put_byte(kVgaSegment, offset, kAllPixels);
}

}  // namespace

bool vga_present() {
    uint16_t ax = kDisplayCombination, bx = 0;
    asm volatile("push %%bp\n\tint $0x10\n\tpop %%bp"
                 : "+a"(ax), "+b"(bx)
                 :
                 : "cx", "dx", "si", "di", "cc", "memory");
    uint8_t display = static_cast<uint8_t>(bx);
    return (ax & 0xFF) == 0x1A && (display == kVgaColour || display == kVgaMono);
}

void vga_open() {
    video(kGraphicsMode, 0);
}

void vga_close(uint8_t mode, uint8_t rows) {
    video(mode, 0);
    if (rows > kTextRows) video(kLoad8x8Font, 0);
}

void vga_cell(uint8_t column, uint8_t row, const uint8_t* glyph, bool wide, uint8_t colour) {
    graphics_register(kEnableSetReset, kAllPlanes);
    uint8_t background = static_cast<uint8_t>(colour >> kNibble), foreground = colour & 0x0F;
    uint8_t bytes = wide ? 2 : 1;
    for (uint16_t line = 0; line < kGlyphRows; ++line) {
        uint16_t offset = static_cast<uint16_t>((row * kGlyphRows + line) * kLineBytes + column);
        for (uint8_t b = 0; b < bytes && column + b < kVgaColumns; ++b) {
            put_pixels(static_cast<uint16_t>(offset + b), kAllPixels, background);
            put_pixels(static_cast<uint16_t>(offset + b), glyph[line * bytes + b], foreground);
        }
    }
    graphics_register(kEnableSetReset, 0);
    graphics_register(kBitMask, kAllPixels);
}
