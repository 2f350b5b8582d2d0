#include "kob-host/terminal/path_print.h"

namespace {

// The control characters with a C escape of their own.
struct CEscape {
    char Byte;
    char Letter;
};
constexpr CEscape kCEscapes[] = {
    {.Byte = '\a', .Letter = 'a'}, {.Byte = '\b', .Letter = 'b'}, {.Byte = '\t', .Letter = 't'},
    {.Byte = '\n', .Letter = 'n'}, {.Byte = '\v', .Letter = 'v'}, {.Byte = '\f', .Letter = 'f'},
    {.Byte = '\r', .Letter = 'r'}, {.Byte = '\\', .Letter = '\\'},
};

// The bytes below this are C0 control characters; DEL is one too.
constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F;
// UTF-8's C1 control characters, U+0080 to U+009F: this lead byte, then a
// continuation byte up to kLastC1.
constexpr uint8_t kC1Lead = 0xC2;
constexpr uint8_t kLastC1 = 0x9F;

bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at the start of s (RFC 3629:
// no overlong forms, no surrogates, nothing past U+10FFFF), or 0.
size_t utf8_length(std::string_view s) {
    uint8_t lead = static_cast<uint8_t>(s[0]);
    size_t n = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (n == 0 || n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i) {
        if (!is_continuation(static_cast<uint8_t>(s[i]))) return 0;
    }
    uint8_t second = n > 1 ? static_cast<uint8_t>(s[1]) : 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)) return 0;
    if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) return 0;
    return n;
}

bool is_control(std::string_view character) {
    uint8_t b = static_cast<uint8_t>(character[0]);
    if (character.size() == 1) return b < kFirstPrintable || b == kDelete;
    return b == kC1Lead && static_cast<uint8_t>(character[1]) <= kLastC1;
}

void append_octal(uint8_t b, std::string* out) {
    *out += '\\';
    *out += static_cast<char>('0' + (b >> 6));
    *out += static_cast<char>('0' + ((b >> 3) & 7));
    *out += static_cast<char>('0' + (b & 7));
}

// Appends one byte that is shown escaped.
void append_escape(char byte, std::string* out) {
    for (const CEscape& e : kCEscapes) {
        if (e.Byte != byte) continue;
        *out += '\\';
        *out += e.Letter;
        return;
    }
    append_octal(static_cast<uint8_t>(byte), out);
}

}  // namespace

std::string print_escaped(std::string_view path) {
    std::string out;
    while (!path.empty()) {
        size_t n = utf8_length(path);
        std::string_view character = path.substr(0, n == 0 ? 1 : n);
        if (n == 0 || is_control(character) || character == "\\") {
            for (char b : character) append_escape(b, &out);
        } else {
            out += character;
        }
        path.remove_prefix(character.size());
    }
    return out;
}

std::string print_paths(const std::vector<std::string>& paths, PrintForm form, bool to_terminal) {
    std::string out;
    for (const std::string& p : paths) {
        if (form == PrintForm::Nul) {
            out += p;
            out += '\0';
        } else {
            out += to_terminal ? print_escaped(p) : p;
            out += '\n';
        }
    }
    return out;
}
