/*
 * Cuts the word first and escapes the kept bytes afterwards, so the limit counts bytes of input
 * and the result can be longer: a control byte takes four characters.
 */
#include "kob-host/records/quoted_word.h"

#include <stdio.h>

namespace {

// The DEL character, which a terminal does not print either.
constexpr unsigned char kDelete = 0x7F;

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::string quoted_word(std::string_view word) {
    size_t keep = word.size();
    if (keep > kQuotedPrefixBytes) {
        // word[keep] is the first byte dropped; while it continues a character, the cut moves back
        // to that character's lead byte.
        keep = kQuotedPrefixBytes;
        while (keep > 0 && is_continuation(static_cast<unsigned char>(word[keep]))) --keep;
    }
    std::string out = "'";
    for (unsigned char c : word.substr(0, keep)) {
        if (c < 0x20 || c == kDelete) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + (keep < word.size() ? "...'" : "'");
}
