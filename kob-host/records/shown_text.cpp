#include "kob-host/records/shown_text.h"

#include <stdint.h>
#include <stdio.h>

#include "kob-host/records/cp932.h"
#include "kob-host/records/language.h"

namespace {

// The controls a terminal obeys that are not in C0: C1 and the bidi
// controls, as ranges of code points.
struct CodeRange {
    uint32_t First;
    uint32_t Last;
};
constexpr CodeRange kEscapedCodePoints[] = {
    {0x0080, 0x009F},  // C1 (U+009B is CSI, U+009D OSC)
    {0x061C, 0x061C},  // Arabic letter mark
    {0x200E, 0x200F},  // left-to-right and right-to-left marks
    {0x202A, 0x202E},  // embeddings, pop, overrides
    {0x2066, 0x2069},  // isolates
};
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kFirstPrintable = 0x20;

void escape_byte(uint8_t byte, std::string* out) {
    char buf[sizeof "\\xff"];
    snprintf(buf, sizeof buf, "\\x%02x", byte);
    *out += buf;
}

bool escaped_code_point(uint32_t code_point) {
    for (const CodeRange& r : kEscapedCodePoints) {
        if (code_point >= r.First && code_point <= r.Last) return true;
    }
    return false;
}

// The length of the well-formed UTF-8 character of two to four bytes at the
// start of text, with its code point in *code_point; 0 when it is none.
size_t utf8_sequence(std::string_view text, uint32_t* code_point) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t lead = byte(0);
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4                                 ? 4
                                                                                   : 0;
    if (length == 0 || text.size() < length) return 0;
    uint32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code_point = value;
    return length;
}

}  // namespace

std::string shown_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        uint8_t lead = static_cast<uint8_t>(utf8[0]);
        if (lead < 0x80) {
            if (lead < kFirstPrintable || lead == kDelete) {
                escape_byte(lead, &out);
            } else {
                out += static_cast<char>(lead);
            }
            utf8.remove_prefix(1);
            continue;
        }
        uint32_t code_point = 0;
        size_t length = utf8_sequence(utf8, &code_point);
        if (length == 0) {
            escape_byte(lead, &out);
            utf8.remove_prefix(1);
            continue;
        }
        if (escaped_code_point(code_point)) {
            char buf[sizeof "\\u10ffff"];
            snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(code_point));
            out += buf;
        } else {
            out.append(utf8.substr(0, length));
        }
        utf8.remove_prefix(length);
    }
    return out;
}

std::string shown_cp932_text(std::string_view cp932) {
    std::string out;
    cp932_decode(
        cp932, [&](std::string_view utf8) { out += shown_text(utf8); },
        [&](uint8_t byte) { escape_byte(byte, &out); });
    return out;
}

void tell(const char* program, std::string_view message) {
    // Messages come in the locale's encoding: escaped as UTF-8, then written
    // back in that encoding, so that EUC-JP or Shift_JIS bytes stand whole.
    std::string line = std::string(program) + ": " + utf8_to_locale(shown_text(locale_to_utf8(message))) + "\n";
    fputs(line.c_str(), stderr);
}
