#include "kob-host/run/definition_copy.h"

#include <stdio.h>

#include "kob-host/records/cp932.h"

namespace {

// The byte-order mark some editors write at the start of a UTF-8 file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The highest code point, and the surrogates, which UTF-8 never encodes.
constexpr uint32_t kMaxCodePoint = 0x10FFFF;
constexpr uint32_t kFirstSurrogate = 0xD800;
constexpr uint32_t kLastSurrogate = 0xDFFF;

// A UTF-8 sequence's first byte: the bits that mark its length, the bits of
// the code point it carries, and the least code point its length may encode.
struct LeadForm {
    uint8_t Mask;
    uint8_t Marker;
    size_t Length;
    uint32_t Least;
};

constexpr LeadForm kLeadForms[] = {
    {.Mask = 0x80, .Marker = 0x00, .Length = 1, .Least = 0},
    {.Mask = 0xE0, .Marker = 0xC0, .Length = 2, .Least = 0x80},
    {.Mask = 0xF0, .Marker = 0xE0, .Length = 3, .Least = 0x800},
    {.Mask = 0xF8, .Marker = 0xF0, .Length = 4, .Least = 0x10000},
};

constexpr uint8_t kTrailMask = 0xC0;
constexpr uint8_t kTrailMarker = 0x80;
constexpr int kTrailBits = 6;

// Decodes the character at the start of text (not empty) into *code_point.
// Returns its length in bytes, or 0 when it is not well-formed UTF-8.
size_t decode_one(std::string_view text, uint32_t* code_point) {
    uint8_t lead = static_cast<uint8_t>(text[0]);
    for (const LeadForm& form : kLeadForms) {
        if ((lead & form.Mask) != form.Marker) continue;
        if (text.size() < form.Length) return 0;
        uint32_t value = lead & static_cast<uint8_t>(~form.Mask);
        for (size_t i = 1; i < form.Length; ++i) {
            uint8_t trail = static_cast<uint8_t>(text[i]);
            if ((trail & kTrailMask) != kTrailMarker) return 0;
            value = (value << kTrailBits) | (trail & static_cast<uint8_t>(~kTrailMask));
        }
        bool surrogate = value >= kFirstSurrogate && value <= kLastSurrogate;
        if (value < form.Least || value > kMaxCodePoint || surrogate) return 0;
        *code_point = value;
        return form.Length;
    }
    return 0;
}

// The first character of utf8 that CP932 cannot write, as a left-out line.
LeftOutLine first_unwritable(std::string_view utf8, size_t line) {
    std::string ignored;
    while (!utf8.empty()) {
        uint32_t code_point = 0;
        size_t length = decode_one(utf8, &code_point);
        std::string_view one = utf8.substr(0, length);
        if (!utf8_to_cp932(one, &ignored)) return LeftOutLine{line, std::string(one), code_point};
        utf8.remove_prefix(length);
    }
    return LeftOutLine{line, "", 0};
}

}  // namespace

bool is_utf8_definition(std::string_view bytes) {
    bool wide = false;
    while (!bytes.empty()) {
        uint32_t code_point = 0;
        size_t length = decode_one(bytes, &code_point);
        if (length == 0) return false;
        wide = wide || length > 1;
        bytes.remove_prefix(length);
    }
    return wide;
}

std::string definition_to_cp932(std::string_view utf8, std::vector<LeftOutLine>* left_out) {
    if (utf8.starts_with(kByteOrderMark)) utf8.remove_prefix(kByteOrderMark.size());
    std::string out, line_cp932;
    for (size_t number = 1; !utf8.empty(); ++number) {
        size_t end = utf8.find('\n');
        end = end == std::string_view::npos ? utf8.size() : end + 1;
        std::string_view line = utf8.substr(0, end);
        if (utf8_to_cp932(line, &line_cp932)) {
            out += line_cp932;
        } else {
            left_out->push_back(first_unwritable(line, number));
        }
        utf8.remove_prefix(end);
    }
    return out;
}

std::string left_out_message(const std::string& path, const LeftOutLine& line) {
    char code[sizeof "U+10FFFF"];
    snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(line.CodePoint));
    return path + ":" + std::to_string(line.Line) + ": '" + line.Character + "' (" + code +
           ") has no CP932 form; the line is left out";
}
