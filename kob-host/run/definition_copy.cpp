#include "kob-host/run/definition_copy.h"

#include <stdio.h>

#include <algorithm>
#include <vector>

#include "kob-host/records/cp932.h"
#include "kob-host/records/language.h"

namespace {

// The byte-order mark some editors write at the start of a UTF-8 file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The highest code point, and the surrogates, which UTF-8 never encodes.
constexpr uint32_t kMaxCodePoint = 0x10FFFF;
constexpr uint32_t kFirstSurrogate = 0xD800;
constexpr uint32_t kLastSurrogate = 0xDFFF;
// The least code point that a sequence of two, three and four bytes may
// carry: anything less is an overlong form.
constexpr uint32_t kLeastOfTwo = 0x80;
constexpr uint32_t kLeastOfThree = 0x800;
constexpr uint32_t kLeastOfFour = 0x10000;

constexpr bool is_trail(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Decodes the character at the start of text (not empty) into *code_point.
// Returns its length in bytes, or 0 when it is not well-formed UTF-8.
size_t decode_one(std::string_view text, uint32_t* code_point) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    size_t left = text.size();
    uint32_t lead = p[0];
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 1) {
        *code_point = lead;
        return 1;
    }
    if (lead < 0xC0 || lead >= 0xF8 || left < length) return 0;
    uint32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (!is_trail(p[i])) return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    uint32_t least = length == 2 ? kLeastOfTwo : length == 3 ? kLeastOfThree : kLeastOfFour;
    bool surrogate = value >= kFirstSurrogate && value <= kLastSurrogate;
    if (value < least || value > kMaxCodePoint || surrogate) return 0;
    *code_point = value;
    return length;
}

// True when the character at the start of text (not empty) is valid CP932:
// one byte of ASCII or half-width katakana, or a lead byte and a trail byte.
// Returns its length, 0 when it is not.
size_t cp932_valid_one(std::string_view text) {
    uint8_t byte = static_cast<uint8_t>(text[0]);
    if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) return 1;
    return cp932_char_length(text) == 2 ? 2 : 0;
}

// The first byte of text at which a walk of characters fails, or text's
// length when every character is well formed.
template <typename One>
size_t first_fault(std::string_view text, const One& one) {
    size_t at = 0;
    while (at < text.size()) {
        size_t length = one(text.substr(at));
        if (length == 0) return at;
        at += length;
    }
    return at;
}

size_t utf8_valid_one(std::string_view text) {
    uint32_t ignored = 0;
    return decode_one(text, &ignored);
}

bool beyond_ascii(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
}

// The line as a left-out line for the first character of utf8 (valid UTF-8)
// whose CP932 form does not read back as itself.
LeftOutLine first_unwritable(std::string_view utf8, size_t line) {
    std::string cp932, back;
    while (!utf8.empty()) {
        uint32_t code_point = 0;
        size_t length = decode_one(utf8, &code_point);
        std::string_view one = utf8.substr(0, length);
        if (!cp932_form_reads_back(one, &cp932)) {
            LeftOutLine out{line, std::string(one), code_point};
            if (!cp932.empty() && cp932_to_utf8(cp932, &back)) {
                out.Why = LeftOutWhy::ReadsBackAs;
                out.ReadsBack = back;
            }
            return out;
        }
        utf8.remove_prefix(length);
    }
    return LeftOutLine{line, "", 0};
}

// Calls take with each line of text, with its '\n' where it has one.
template <typename Take>
void each_line(std::string_view text, const Take& take) {
    while (!text.empty()) {
        size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        take(text.substr(0, end));
        text.remove_prefix(end);
    }
}

// Converts UTF-8 text to CP932 when it reads back exactly.
bool convert_reading_back(std::string_view utf8, std::string* cp932) {
    return utf8_to_cp932_reading_back(utf8, cp932);
}

// The lines of text that a walk of characters (one: a character's length,
// 0 at a fault) finds a fault in. ASCII is the same in every reading, and
// '\n' never part of a character, so a line ends at every '\n'.
template <typename One>
size_t faulty_lines(std::string_view text, const One& one) {
    size_t faulty = 0;
    bool fault = false;  // in the current line
    for (size_t at = 0; at < text.size();) {
        char c = text[at];
        if (static_cast<uint8_t>(c) < 0x80) {
            if (c == '\n') {
                faulty += fault;
                fault = false;
            }
            ++at;
            continue;
        }
        size_t length = one(text.substr(at));
        fault = fault || length == 0;
        at += std::max<size_t>(length, 1);
    }
    return faulty + fault;
}

std::string code_point_text(const std::string& character) {
    uint32_t code_point = 0;
    if (character.empty() || decode_one(character, &code_point) == 0) return "";
    char code[sizeof "U+10FFFF"];
    snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(code_point));
    return code;
}

std::string byte_text(uint8_t byte) {
    char text[sizeof "FFh"];
    snprintf(text, sizeof text, "%02Xh", byte);
    return text;
}

// True for the bytes that end an entry line's path.
constexpr bool is_path_end(char c) {
    return c == ' ' || c == '\t' || c == ';' || c == '\r' || c == '\n' || c == '\0';
}

// An entry line's path: from its first byte, an ASCII letter, to the first
// blank, TAB, ';', CR or LF; empty for any other line. All those bytes are
// ASCII, so the same bytes end the path in UTF-8 and in CP932.
std::string_view entry_path(std::string_view line) {
    if (line.empty() || !((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z'))) return {};
    // A loop rather than find_first_of, which looks each byte up in the set.
    size_t end = 1;
    while (end < line.size() && !is_path_end(line[end])) ++end;
    return line.substr(0, end);
}

// What stands for a character of a comment that has no CP932 form: 〓, the
// geta mark, in CP932.
constexpr char kStandIn[] = "\x81\xAC";

// The CP932 copy of a UTF-8 line (valid UTF-8) whose path converts and reads
// back exactly: the path as it is, the rest a character at a time, each in
// its CP932 form, or kStandIn where it has none (or its form is nothing at
// all: a character is never dropped). False when the path itself does not
// convert, since a changed path would name another file. *first_stood_in
// says whether the line's first character was given the stand-in: a line
// that began with one (no path) stays a remark that way.
bool convert_with_stand_ins(std::string_view line, std::string* cp932, bool* first_stood_in) {
    std::string_view path = entry_path(line);
    *first_stood_in = false;
    if (!convert_reading_back(path, cp932)) return false;
    std::string one_cp932;
    for (std::string_view rest = line.substr(path.size()); !rest.empty();) {
        uint32_t ignored = 0;
        size_t length = decode_one(rest, &ignored);
        bool has_form = utf8_to_cp932(rest.substr(0, length), &one_cp932) && !one_cp932.empty();
        *cp932 += has_form ? one_cp932 : kStandIn;
        *first_stood_in = *first_stood_in || (!has_form && rest.size() == line.size());
        rest.remove_prefix(length);
    }
    return true;
}

// An entry line whose path a blank or TAB ended before more name: the word
// that follows, which KOB reads as no part of the path. Nothing for a line
// whose path is followed only by blanks, the 'R' marker and the comment.
std::string_view name_after_blank(std::string_view line) {
    std::string_view path = entry_path(line);
    if (path.empty() || path.size() == line.size() || (line[path.size()] != ' ' && line[path.size()] != '\t')) {
        return {};
    }
    std::string_view rest = line.substr(path.size());
    rest = rest.substr(0, std::min(rest.find_first_of(";\r\n"), rest.size()));
    size_t first = rest.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    rest.remove_prefix(first);
    std::string_view word = rest.substr(0, std::min(rest.find_first_of(" \t"), rest.size()));
    bool marker_only = rest.find_last_not_of(" \t") == 0 && rest[0] == 'R';
    return marker_only ? std::string_view() : word;
}

// Names the line when its path ends at a blank before more name. The line
// stays: the format ends a path at a blank, and always has.
void check_path_end(std::string_view line, size_t number, std::vector<LeftOutLine>* notes) {
    std::string_view word = name_after_blank(line);
    if (word.empty()) return;
    std::string_view path = entry_path(line);
    std::string_view last = path.substr(std::min(path.find_last_of("\\:") + 1, path.size()));
    LeftOutLine note{number, std::string(word), 0, LeftOutWhy::PathEndsAtBlank};
    note.ReadsBack = std::string(last) + "?" + std::string(word);
    notes->push_back(note);
}

// A line's text: its bytes up to its first CR or LF. A loop, as in
// entry_path: each of the definition's lines goes through it before the
// program starts.
std::string_view line_text(std::string_view line) {
    size_t end = 0;
    while (end < line.size() && line[end] != '\r' && line[end] != '\n') ++end;
    return line.substr(0, end);
}

// Names the CP932 line when KOB will leave it out (see kKobLineBytes).
void note_if_kob_leaves_out(std::string_view line, size_t number, std::vector<LeftOutLine>* notes) {
    std::string_view content = line_text(line.substr(0, std::min(line.size(), kKobLineBytes)));
    if (content.find('\0') != std::string_view::npos) {
        notes->push_back(LeftOutLine{number, "", 0, LeftOutWhy::HoldsNul});
        return;
    }
    std::string_view path = entry_path(content);
    if (path.size() > kKobPathBytes) {
        LeftOutLine note{number, "", 0, LeftOutWhy::PathTooLong};
        note.Length = path.size();
        notes->push_back(note);
    } else if (path.find(',') != std::string_view::npos) {
        notes->push_back(LeftOutLine{number, "", 0, LeftOutWhy::CommaInPath});
    }
}

// Names a line whose first character has no CP932 form, so that the remark
// it stays (written with the stand-in first) is no surprise.
void note_stand_in_first(std::string_view line, size_t number, std::vector<LeftOutLine>* notes) {
    uint32_t code_point = 0;
    size_t length = decode_one(line, &code_point);
    notes->push_back(LeftOutLine{number, std::string(line.substr(0, length)), code_point, LeftOutWhy::StandInFirst});
}

}  // namespace

void ReadingJudge::line(std::string_view line) { lines(line); }

void ReadingJudge::utf8_lines(std::string_view lines) {
    if (!beyond_ascii(lines)) return;
    beyond_ascii_ = true;
    skipped_cp932_ = true;
}

void ReadingJudge::lines(std::string_view lines) {
    if (!beyond_ascii(lines)) return;
    beyond_ascii_ = true;
    not_utf8_ += faulty_lines(lines, utf8_valid_one);
    not_cp932_ += faulty_lines(lines, cp932_valid_one);
}

DefinitionReading ReadingJudge::reading() const {
    if (!beyond_ascii_) return DefinitionReading::Ascii;
    return not_utf8_ <= not_cp932_ ? DefinitionReading::Utf8 : DefinitionReading::Cp932;
}

DefinitionReading definition_reading(std::string_view bytes) {
    ReadingJudge judge;
    judge.lines(bytes);
    return judge.reading();
}

bool cp932_form_reads_back(std::string_view utf8, std::string* cp932) {
    cp932->clear();
    return convert_reading_back(utf8, cp932);
}

void DefinitionCopier::line(std::string_view line, std::string* out, std::vector<LeftOutLine>* left_out) {
    size_t number = ++number_;
    if (reading_ == DefinitionReading::Cp932) {
        size_t fault = first_fault(line, cp932_valid_one);
        if (fault == line.size()) {
            out->append(line);
            note_if_kob_leaves_out(line, number, left_out);
        } else {
            left_out->push_back(LeftOutLine{number, "", 0, LeftOutWhy::NotCp932, "", static_cast<uint8_t>(line[fault])});
        }
        return;
    }
    if (number == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    if (!beyond_ascii(line)) {
        out->append(line);
        check_path_end(line, number, left_out);
        note_if_kob_leaves_out(line, number, left_out);
        return;
    }
    size_t fault = first_fault(line, utf8_valid_one);
    if (fault != line.size()) {
        left_out->push_back(LeftOutLine{number, "", 0, LeftOutWhy::NotUtf8, "", static_cast<uint8_t>(line[fault])});
        return;
    }
    std::string cp932;
    bool first_stood_in = false;
    if (convert_reading_back(line, &cp932) || convert_with_stand_ins(line, &cp932, &first_stood_in)) {
        out->append(cp932);
        if (first_stood_in) note_stand_in_first(line, number, left_out);
        check_path_end(line, number, left_out);
        note_if_kob_leaves_out(cp932, number, left_out);
    } else {
        left_out->push_back(first_unwritable(entry_path(line), number));
    }
}

bool DefinitionCopier::lines(std::string_view lines, std::string* out, std::vector<LeftOutLine>* left_out) {
    std::string cp932;
    bool whole = number_ > 0 || !lines.starts_with(kByteOrderMark);
    if (whole && reading_ == DefinitionReading::Cp932 && first_fault(lines, cp932_valid_one) == lines.size()) {
        out->append(lines);
        number_ = note_lines_kob_leaves_out(lines, number_ + 1, left_out) - 1;
        return false;
    }
    if (whole && reading_ != DefinitionReading::Cp932 && convert_reading_back(lines, &cp932)) {
        out->append(cp932);
        // Each line converts to one line: the copy's lines are numbered alike.
        size_t first = number_ + 1;
        each_line(lines, [&](std::string_view one) { check_path_end(one, ++number_, left_out); });
        note_lines_kob_leaves_out(cp932, first, left_out);
        return true;
    }
    each_line(lines, [&](std::string_view one) { line(one, out, left_out); });
    return false;
}

void DefinitionCopier::too_long(std::vector<LeftOutLine>* left_out) {
    left_out->push_back(LeftOutLine{++number_, "", 0, LeftOutWhy::TooLong});
}

size_t note_lines_kob_leaves_out(std::string_view cp932_lines, size_t number, std::vector<LeftOutLine>* notes) {
    each_line(cp932_lines, [&](std::string_view one) { note_if_kob_leaves_out(one, number++, notes); });
    return number;
}

std::string left_out_message(const std::string& path, const LeftOutLine& line) {
    std::string where = path + ":" + std::to_string(line.Line) + ": ";
    // The person's own character, never its CP932 form.
    std::string character = "'" + line.Character + "' (" + code_point_text(line.Character) + ")";
    std::string byte = byte_text(line.Byte);
    switch (line.Why) {
    case LeftOutWhy::NoCp932Form:
        return where + trf_utf8("%s has no CP932 form; the line is left out", character.c_str());
    case LeftOutWhy::ReadsBackAs:
        return where + trf_utf8("%s would reach KOB as '%s' (%s), so the line would name another file; it is left out",
                                character.c_str(), line.ReadsBack.c_str(), code_point_text(line.ReadsBack).c_str());
    case LeftOutWhy::NotUtf8:
        return where + trf_utf8("byte %s is not UTF-8, which the rest of the file is; the line is left out", byte.c_str());
    case LeftOutWhy::NotCp932:
        return where + trf_utf8("byte %s is not CP932, which the rest of the file is; the line is left out", byte.c_str());
    case LeftOutWhy::PathEndsAtBlank:
        return where + trf_utf8("the path ends at the blank before '%s', which is no part of it; a path holds no blank: "
                                "write '?' for one (%s); the line stays",
                                line.Character.c_str(), line.ReadsBack.c_str());
    case LeftOutWhy::StandInFirst:
        return where + trf_utf8("%s, which opens the line, has no CP932 form; it is written as 〓, so the line "
                                "stays a remark",
                                character.c_str());
    case LeftOutWhy::PathTooLong:
        return where + trf_utf8("the path is %zu bytes long, past the %zu that KOB takes; KOB leaves the line out",
                                line.Length, kKobPathBytes);
    case LeftOutWhy::CommaInPath:
        return where + tr_utf8("the path holds a ',', which would end a menu item; KOB leaves the line out");
    case LeftOutWhy::HoldsNul:
        return where + tr_utf8("the line holds a NUL byte; KOB leaves the line out");
    case LeftOutWhy::TooLong:
        break;
    }
    return where + trf_utf8("the line is longer than %zu bytes; it is left out", kMaxDefinitionLine);
}
