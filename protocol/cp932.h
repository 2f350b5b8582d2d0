// Code page 932 (Shift-JIS) as every side of KOB reads it.
//
// A character is one byte, or two when the first is a lead byte (81h-9Fh,
// E0h-FCh); the second byte of a pair may be any byte from 40h up, '\' (5Ch)
// and 'R' among them. So a byte can only be judged by walking the text from
// its start, lead byte by lead byte: Cp932Walk does that walk, and nothing
// else in KOB tests a byte of CP932 text on its own.

#ifndef KOB_PROTOCOL_CP932_H_
#define KOB_PROTOCOL_CP932_H_

#include <stdint.h>

// True when byte opens a two-byte CP932 character.
inline constexpr bool cp932_is_lead_byte(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

#endif  // KOB_PROTOCOL_CP932_H_
