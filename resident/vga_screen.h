// KOBHOST's cells on a plain VGA in graphics mode 12h (640 x 480 in 16
// colours): 80 x 30 cells of 8 x 16 pixels, each drawn from a glyph of
// KOBHOST's font (font_cache.h) in the colours of a text cell (background in
// the high nibble), so that the boxes look as they do in text mode.

#ifndef KOB_RESIDENT_VGA_SCREEN_H_
#define KOB_RESIDENT_VGA_SCREEN_H_

#include <stdint.h>

inline constexpr uint8_t kVgaColumns = 80;
inline constexpr uint8_t kVgaRows = 30;
// The mouse's pixels to a cell's row: 16 (a cell's height).
inline constexpr uint8_t kVgaRowShift = 4;

// True when the display adapter is a VGA (INT 10h AX=1A00h).
bool vga_present();

// Sets mode 12h, which clears the screen.
void vga_open();

// Sets the BIOS video mode back (its number as the BIOS data area held it)
// with rows of text: the 8 x 8 font where rows are more than 25.
void vga_close(uint8_t mode, uint8_t rows);

// Draws a glyph at column, row: one cell, or two when wide (the glyph's
// rows two bytes each).
void vga_cell(uint8_t column, uint8_t row, const uint8_t* glyph, bool wide, uint8_t colour);

#endif  // KOB_RESIDENT_VGA_SCREEN_H_
