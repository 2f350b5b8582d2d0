#include "kob-host/terminal/display_text.h"

#include <wchar.h>
#include <wctype.h>

#include <algorithm>

#include "kob-host/terminal/line_break.h"
#include "protocol/cp932.h"
#include "protocol/cp932_unicode.h"

namespace {

// U+FFFD where the locale can show it, else '?'.
DisplayChar replacement_char() {
    const wchar_t fffd = 0xFFFD;
    if (wcwidth(fffd) == 1) return {fffd, 1};
    return {L'?', 1};
}

// True for a printable ASCII byte, which every locale shows as itself,
// one column wide: most of any menu, decoded without asking the locale.
bool is_printable_ascii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

// An ASCII byte as shown: itself when printable, else the replacement.
DisplayChar ascii_char(unsigned char byte) {
    if (is_printable_ascii(byte)) return {static_cast<wchar_t>(byte), 1};
    return replacement_char();
}

DisplayChar shown_char(wchar_t c) {
    if (iswcntrl(static_cast<wint_t>(c))) return replacement_char();
    int width = wcwidth(c);
    if (width < 1 || width > 2) return replacement_char();
    return {c, width};
}

// Decodes the character at the start of *in from the built-in tables;
// advances *in and *left past it (past one byte when it does not decode).
DisplayChar decode_char(const char** in, size_t* left) {
    unsigned char byte = static_cast<unsigned char>(**in);
    if (byte < 0x80) {
        *in += 1;
        *left -= 1;
        return ascii_char(byte);
    }
    uint32_t c = 0;
    size_t n = cp932_decode_char(*in, *left, &c);
    if (n == 0) {
        *in += 1;
        *left -= 1;
        return replacement_char();
    }
    *in += n;
    *left -= n;
    return shown_char(static_cast<wchar_t>(c));
}

}  // namespace

DisplayText display_decode(std::string_view cp932) {
    DisplayText text;
    text.reserve(cp932.size());
    const char* in = cp932.data();
    size_t left = cp932.size();
    while (left > 0) {
        unsigned char byte = static_cast<unsigned char>(*in);
        if (is_printable_ascii(byte)) {
            text.push_back({static_cast<wchar_t>(byte), 1});
            ++in;
            --left;
        } else {
            text.push_back(decode_char(&in, &left));
        }
    }
    return text;
}

DisplayText display_decode_utf8(std::string_view utf8) {
    DisplayText text;
    text.reserve(utf8.size());
    while (!utf8.empty()) {
        uint32_t c = 0;
        size_t n = utf8_decode_char(utf8.data(), utf8.size(), &c);
        text.push_back(n == 0 ? replacement_char() : c < 0x80 ? ascii_char(static_cast<unsigned char>(c))
                                                               : shown_char(static_cast<wchar_t>(c)));
        utf8.remove_prefix(n == 0 ? 1 : n);
    }
    return text;
}

DisplayText display_decode_padded(std::string_view cp932) {
    DisplayText text;
    text.reserve(cp932.size());
    // The columns that narrow double-byte characters left short of their
    // bytes, given to the next padding.
    size_t short_by = 0;
    for (size_t at = 0; at < cp932.size();) {
        unsigned char byte = static_cast<unsigned char>(cp932[at]);
        if (is_printable_ascii(byte)) {
            // One byte, one column: a blank after a blank is padding, which
            // takes the columns owed to it, as below.
            if (byte == ' ' && short_by > 0 && !text.empty() && text.back().Char == L' ') {
                text.insert(text.end(), short_by, DisplayChar{L' ', 1});
                short_by = 0;
            }
            text.push_back({static_cast<wchar_t>(byte), 1});
            ++at;
            continue;
        }
        size_t bytes = cp932_char_size(cp932.data() + at, cp932.size() - at);
        // The character's bytes decode to one character, or to one a byte
        // when they do not decode together.
        const char* in = cp932.data() + at;
        size_t left = bytes;
        DisplayChar first = decode_char(&in, &left);
        at += bytes;
        if (first.Char == L' ' && !text.empty() && text.back().Char == L' ') {
            text.insert(text.end(), short_by, DisplayChar{L' ', 1});
            short_by = 0;
        }
        if (left == 0 && static_cast<size_t>(first.Width) < bytes) short_by += bytes - first.Width;
        text.push_back(first);
        while (left > 0) text.push_back(decode_char(&in, &left));
    }
    return text;
}

int display_width(const DisplayText& text) {
    int width = 0;
    for (const DisplayChar& c : text) width += c.Width;
    return width;
}

size_t display_fit(const DisplayText& text, int columns) {
    size_t n = 0;
    int used = 0;
    while (n < text.size() && used + text[n].Width <= columns) used += text[n++].Width;
    return n;
}

std::vector<DisplayText> display_wrap(const DisplayText& text, int columns, int indent) {
    std::vector<DisplayText> lines;
    const DisplayText margin(static_cast<size_t>(std::max(indent, 0)), DisplayChar{L' ', 1});
    size_t start = 0;
    do {
        // The lines after the first start at the indent, where it leaves room.
        bool indented = !lines.empty() && indent > 0 && indent * 2 <= columns;
        int room = indented ? columns - indent : columns;
        DisplayText rest(text.begin() + static_cast<ptrdiff_t>(start), text.end());
        size_t n = display_fit(rest, room);
        if (n == 0 && !rest.empty()) n = 1;  // a line too narrow still moves on
        size_t next = n;
        if (n < rest.size()) {
            LineBreak at = line_break(rest, n);
            n = at.End;
            next = at.Next;
        }
        DisplayText line = indented ? margin : DisplayText{};
        line.insert(line.end(), rest.begin(), rest.begin() + static_cast<ptrdiff_t>(n));
        lines.push_back(line);
        start += next;
    } while (start < text.size());
    return lines;
}

DisplayChar display_ellipsis() {
    const wchar_t ellipsis = 0x2026;
    if (wcwidth(ellipsis) == 1) return {ellipsis, 1};
    return {L'>', 1};
}

std::wstring display_string(const DisplayText& text) {
    std::wstring s;
    s.reserve(text.size());
    for (const DisplayChar& c : text) s.push_back(c.Char);
    return s;
}
