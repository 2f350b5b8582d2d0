// KOBHOST's Japanese font for a plain VGA: the glyphs of KOBFONT.FNT (made
// by texts/gen_font.py from the Shinonome font), read from the file as the
// screen needs them, through a small cache, so that only the glyphs lately
// drawn take KOBHOST's memory. The file stays open, in KOBHOST's own PSP,
// from start-up to the end of the run.

#ifndef KOB_RESIDENT_FONT_CACHE_H_
#define KOB_RESIDENT_FONT_CACHE_H_

#include <stdint.h>

// A glyph's rows: 16 of one byte (half-width) or of two, left byte first.
inline constexpr uint16_t kGlyphRows = 16;
inline constexpr uint16_t kFullGlyphBytes = 2 * kGlyphRows;

// Opens the font file at path and checks its size. Returns false when it
// cannot be read or is not KOBHOST's font.
bool font_open(const char* path);

// The glyph of a CP932 character (its byte, or its lead byte in the high
// byte and its trail byte in the low): kGlyphRows bytes, or kFullGlyphBytes
// when full is set. A character outside the font, or a glyph that cannot
// be read, draws as a blank.
const uint8_t* font_glyph(uint16_t code, bool full);

#endif  // KOB_RESIDENT_FONT_CACHE_H_
