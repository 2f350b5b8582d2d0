// CP932 and Unicode, converted from the tables the build makes.
//
// The build asks its own C library's iconv "CP932" for the whole mapping
// (texts/gen_cp932.cpp writes kob_cp932_table.h), so these conversions are
// exactly iconv's, cell for cell, without loading iconv's module at run
// time. Every conversion stops where iconv's would: at a byte that stands for
// nothing, a lead byte whose pair stands for nothing, a lead byte at the end,
// a code point CP932 cannot write, or bytes that are not UTF-8.

#ifndef KOB_PROTOCOL_CP932_UNICODE_H_
#define KOB_PROTOCOL_CP932_UNICODE_H_

#include <stddef.h>
#include <stdint.h>

#include "kob_cp932_table.h"

// Decodes the CP932 character at text, which has left bytes from there on:
// its code point goes to *unicode and its bytes (1 or 2) are returned, or 0
// when it does not decode. REQUIRES: left >= 1.
inline size_t cp932_decode_char(const char* text, size_t left, uint32_t* unicode) {
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    uint16_t c = kCp932Single[b[0]];
    if (c == kCp932NoChar) return 0;
    if (c != kCp932Lead) {
        *unicode = c;
        return 1;
    }
    if (left < 2) return 0;
    c = kCp932Pairs[kCp932LeadRow[b[0]] - 1][b[1]];
    if (c == kCp932NoChar) return 0;
    *unicode = c;
    return 2;
}

// Writes the CP932 bytes of unicode to out (room for 2): returns how many
// (0 for a code point iconv drops), or -1 when CP932 cannot write it.
inline int cp932_encode_char(uint32_t unicode, char* out) {
    if (unicode >= kCp932DroppedFirst && unicode <= kCp932DroppedLast) return 0;
    if (unicode > 0xFFFF) return -1;
    uint8_t page = kCp932EncodePage[unicode >> 8];
    if (page == 0) return -1;
    uint16_t code = kCp932Encode[page - 1][unicode & 0xFF];
    if (code == kCp932NoChar) return -1;
    if (code < 0x100) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    return 2;
}

// Decodes the UTF-8 character at text (left >= 1 bytes from there on): its
// code point goes to *unicode and its bytes are returned, or 0 when the bytes
// there are not UTF-8 (cut short, a stray continuation byte, an overlong
// form, beyond 10FFFFh).
inline size_t utf8_decode_char(const char* text, size_t left, uint32_t* unicode) {
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    size_t n;
    uint32_t c;
    if (b[0] < 0x80) {
        *unicode = b[0];
        return 1;
    } else if (b[0] >= 0xC2 && b[0] < 0xE0) {
        n = 2;
        c = b[0] & 0x1F;
    } else if (b[0] >= 0xE0 && b[0] < 0xF0) {
        n = 3;
        c = b[0] & 0x0F;
    } else if (b[0] >= 0xF0 && b[0] < 0xF5) {
        n = 4;
        c = b[0] & 0x07;
    } else {
        return 0;
    }
    if (left < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((b[i] & 0xC0) != 0x80) return 0;
        c = c << 6 | (b[i] & 0x3F);
    }
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10FFFF) return 0;
    *unicode = c;
    return n;
}

// Writes the UTF-8 form of unicode (at most 10FFFFh) to out (room for 4):
// returns its bytes.
inline size_t utf8_encode_char(uint32_t unicode, char* out) {
    if (unicode < 0x80) {
        out[0] = static_cast<char>(unicode);
        return 1;
    }
    if (unicode < 0x800) {
        out[0] = static_cast<char>(0xC0 | unicode >> 6);
        out[1] = static_cast<char>(0x80 | (unicode & 0x3F));
        return 2;
    }
    if (unicode < 0x10000) {
        out[0] = static_cast<char>(0xE0 | unicode >> 12);
        out[1] = static_cast<char>(0x80 | (unicode >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (unicode & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | unicode >> 18);
    out[1] = static_cast<char>(0x80 | (unicode >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (unicode >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (unicode & 0x3F));
    return 4;
}

// How far a conversion of a run got: the bytes it read and wrote, and
// whether it read the whole input.
struct Cp932Run {
    size_t Read;
    size_t Written;
    bool Done;
};

// Converts text (length bytes) into out (room bytes) a character at a time
// with step(text, left, bytes), which writes one character's new form to
// bytes (room for 4) and returns its length (-1 when it does not convert),
// setting *read to the bytes it took: up to the first character that does
// not convert or would not fit.
template <typename Step>
inline Cp932Run cp932_run(const char* text, size_t length, char* out, size_t room, Step step) {
    Cp932Run run = {0, 0, false};
    while (run.Read < length) {
        // A run of ASCII is copied as it is, when both forms write it alike.
        if (kCp932AsciiAlike) {
            size_t most = length - run.Read < room - run.Written ? length - run.Read : room - run.Written;
            size_t n = 0;
            while (n < most && static_cast<unsigned char>(text[run.Read + n]) < 0x80) {
                out[run.Written + n] = text[run.Read + n];
                ++n;
            }
            run.Read += n;
            run.Written += n;
            if (run.Read == length) break;
        }
        char bytes[4];
        size_t read = 0;
        int k = step(text + run.Read, length - run.Read, bytes, &read);
        if (k < 0 || run.Written + static_cast<size_t>(k) > room) return run;
        for (int i = 0; i < k; ++i) out[run.Written++] = bytes[i];
        run.Read += read;
    }
    run.Done = true;
    return run;
}

// Converts UTF-8 text (length bytes) to CP932 into out (room bytes), up to
// the first character that does not convert or would not fit. The CP932
// form of a UTF-8 text is never longer than it.
inline Cp932Run cp932_from_utf8(const char* text, size_t length, char* out, size_t room) {
    return cp932_run(text, length, out, room, [](const char* at, size_t left, char* bytes, size_t* read) {
        uint32_t c;
        *read = utf8_decode_char(at, left, &c);
        return *read > 0 ? cp932_encode_char(c, bytes) : -1;
    });
}

// Converts UTF-8 text to CP932 as cp932_from_utf8 does, but stops also at a
// character whose CP932 form decodes to another character, or that CP932
// drops: what it writes decodes back to exactly text.
inline Cp932Run cp932_from_utf8_reading_back(const char* text, size_t length, char* out, size_t room) {
    return cp932_run(text, length, out, room, [](const char* at, size_t left, char* bytes, size_t* read) {
        uint32_t c, back;
        *read = utf8_decode_char(at, left, &c);
        int k = *read > 0 ? cp932_encode_char(c, bytes) : -1;
        if (k <= 0 || cp932_decode_char(bytes, static_cast<size_t>(k), &back) != static_cast<size_t>(k) || back != c) {
            return -1;
        }
        return k;
    });
}

// Converts CP932 text (length bytes) to UTF-8 into out (room bytes), up to
// the first character that does not convert or would not fit. The UTF-8
// form takes at most three bytes for each byte of CP932.
inline Cp932Run cp932_to_utf8_run(const char* text, size_t length, char* out, size_t room) {
    return cp932_run(text, length, out, room, [](const char* at, size_t left, char* bytes, size_t* read) {
        uint32_t c;
        *read = cp932_decode_char(at, left, &c);
        return *read > 0 ? static_cast<int>(utf8_encode_char(c, bytes)) : -1;
    });
}

#endif  // KOB_PROTOCOL_CP932_UNICODE_H_
