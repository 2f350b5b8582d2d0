#!/usr/bin/env python3
"""Writes KOBFONT.FNT, KOBHOST's Japanese font for a plain VGA, from the
Shinonome font's 16-dot BDF files (pcf2bdf's output of Debian's
xfonts-shinonome): the half-width glyphs of ISO 8859-1 (for ASCII) and
JIS X 0201 (for the katakana), and the full-width glyphs of JIS X 0208.

The file is in CP932 order, one glyph a slot, each 16 rows of one byte a
row (half-width) or two bytes a row, left byte first (full-width), the top
bit the left pixel:

    256 half-width slots, by the byte                   256 x 16 bytes
    a full-width slot for each lead byte 81h-9Fh and
    E0h-FCh and each trail byte 40h-FCh, in that order   60 x 189 x 32 bytes

A slot with no glyph is blank. KOBHOST reads a glyph at its slot's offset.

    gen_font.py HALF.bdf KANA.bdf FULL.bdf OUT.FNT
"""

import sys

ROWS = 16
LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = range(0x40, 0xFD)
ASCII = range(0x20, 0x7F)
KANA = range(0xA1, 0xE0)


def read_bdf(path):
    """The glyphs of a BDF file: encoding -> ROWS rows of ints, placed in
    the font's cell by its ascent and each glyph's bounding box."""
    glyphs, ascent = {}, None
    with open(path, encoding="latin-1") as f:
        lines = iter(f.read().splitlines())
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] == "FONT_ASCENT":
            ascent = int(words[1])
        elif words[0] == "ENCODING":
            code = int(words[1])
        elif words[0] == "BBX":
            width, height, x_off, y_off = (int(w) for w in words[1:5])
        elif words[0] == "BITMAP":
            if ascent is None:
                raise SystemExit("%s: no FONT_ASCENT before the glyphs" % path)
            rows = [0] * ROWS
            top = ascent - (y_off + height)
            for i in range(height):
                bits = next(lines).strip()
                row = top + i
                if 0 <= row < ROWS:
                    rows[row] = int(bits, 16) >> (len(bits) * 4 - width) << (16 - width - x_off) if bits else 0
            glyphs[code] = rows
    return glyphs


def half(rows):
    return bytes((r >> 8) & 0xFF for r in rows)


def full(rows):
    return b"".join(bytes(((r >> 8) & 0xFF, r & 0xFF)) for r in rows)


def jis_code(lead, trail):
    """The JIS X 0208 code of a CP932 character, or None when it has none."""
    try:
        euc = bytes((lead, trail)).decode("cp932").encode("euc_jp")
    except (UnicodeDecodeError, UnicodeEncodeError):
        return None
    if len(euc) != 2 or euc[0] < 0xA1:
        return None
    return (euc[0] - 0x80) << 8 | (euc[1] - 0x80)


def main():
    if len(sys.argv) != 5:
        raise SystemExit("usage: gen_font.py HALF.bdf KANA.bdf FULL.bdf OUT.FNT")
    latin, kana, kanji = (read_bdf(p) for p in sys.argv[1:4])
    blank_half, blank_full = bytes(ROWS), bytes(2 * ROWS)
    out = bytearray()
    for byte in range(256):
        source = latin if byte in ASCII else kana if byte in KANA else {}
        out += half(source[byte]) if byte in source else blank_half
    shown = 0
    for lead in LEADS:
        for trail in TRAILS:
            code = jis_code(lead, trail)
            glyph = kanji.get(code) if code is not None else None
            shown += glyph is not None
            out += full(glyph) if glyph is not None else blank_full
    if shown < 6000:
        raise SystemExit("%s holds only %d JIS X 0208 glyphs" % (sys.argv[3], shown))
    with open(sys.argv[4], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
