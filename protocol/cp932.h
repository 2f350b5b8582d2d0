// Code page 932 (Shift-JIS) as every side of KOB reads it.
//
// A character is one byte, or two when the first is a lead byte (81h-9Fh,
// E0h-FCh) and the second a trail byte (40h-7Eh, 80h-FCh); '\' (5Ch), 'R'
// and every other letter are trail bytes too. So a byte can only be judged by
// walking the text from its start, lead byte by lead byte: Cp932Walk does
// that walk, and nothing else in KOB tests a byte of CP932 text on its own.
//
// A lead byte that no trail byte follows is a character of one byte: it
// stands for nothing, but it never swallows the byte after it. So NUL, TAB,
// LF, CR, blank, '$', '*', ',', ';' and '?', all below 40h, are characters
// of their own wherever they stand.

#ifndef KOB_PROTOCOL_CP932_H_
#define KOB_PROTOCOL_CP932_H_

#include <stddef.h>
#include <stdint.h>

// True when byte opens a two-byte CP932 character.
inline constexpr bool cp932_is_lead_byte(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True when byte can stand second in a two-byte CP932 character.
inline constexpr bool cp932_is_trail_byte(uint8_t byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The bytes of the character at text, which has left bytes from there on: 2
// for a lead byte followed by a trail byte, else 1. REQUIRES: left >= 1.
inline constexpr size_t cp932_char_size(const char* text, size_t left) {
    return left >= 2 && cp932_is_lead_byte(static_cast<uint8_t>(text[0])) &&
                   cp932_is_trail_byte(static_cast<uint8_t>(text[1]))
               ? 2
               : 1;
}

// A walk through CP932 text from its start, one character at a time:
//
//   for (Cp932Walk w(text, length); !w.done(); w.next()) ... w.is(';') ...
//
// The walk covers length bytes; a NUL is a character like any other, so a
// walk of NUL-terminated text stops where w.is('\0').
struct Cp932Walk {
    const char* Text;
    size_t Length;
    size_t At;    // first byte of the current character
    size_t Size;  // its bytes: 1 or 2, 0 once the walk is done

    constexpr Cp932Walk(const char* text, size_t length)
        : Text(text), Length(length), At(0), Size(length > 0 ? cp932_char_size(text, length) : 0) {}

    // True once every character has been walked.
    constexpr bool done() const { return Size == 0; }

    // Steps to the next character.
    constexpr void next() {
        At += Size;
        Size = At < Length ? cp932_char_size(Text + At, Length - At) : 0;
    }

    // True when the current character is the single byte c.
    constexpr bool is(char c) const { return Size == 1 && Text[At] == c; }

    // True when the current character is a lead byte whose trail byte lies
    // past the walk's end: the text was cut in the middle of a character.
    constexpr bool cut_short() const {
        return Size == 1 && At + 1 == Length && cp932_is_lead_byte(static_cast<uint8_t>(Text[At]));
    }
};

// The length to walk a NUL-terminated text with, when its length is not
// known: the walk then ends at the character that is its terminator.
inline constexpr size_t kCp932ToTerminator = static_cast<size_t>(-1);

#endif  // KOB_PROTOCOL_CP932_H_
