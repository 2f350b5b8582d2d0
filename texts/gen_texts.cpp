// gen_texts: turns texts.txt (UTF-8) into a header of CP932 byte strings.
//
//   gen_texts INPUT OUTPUT [CHARACTERS [ENGLISH]]
//
// Each line "Name "text"" becomes `inline constexpr char kTextName[] = ...;`.
// A line "Name "text" "english"" gives the text's English form as well.
// Exits 1, naming the line, when a line is malformed or a text has a character
// that CP932 cannot hold, so that such a text never reaches the program.
//
// CHARACTERS, when given, receives a table of every double-byte character the
// texts use with its UTF-8 form, sorted by its CP932 code: the tests check
// with it that KOB's own characters show as iconv has them (the programs
// convert all of CP932 from gen_cp932's tables).

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/cp932.h"

namespace {

bool unescape(const std::string& quoted, std::string* out, std::string* err) {
    for (size_t i = 0; i < quoted.size(); ++i) {
        char c = quoted[i];
        if (c != '\\') {
            out->push_back(c);
            continue;
        }
        if (++i == quoted.size()) {
            *err = "a backslash ends the text";
            return false;
        }
        switch (quoted[i]) {
            case 'n': out->push_back('\n'); break;
            case 't': out->push_back('\t'); break;
            case '"': out->push_back('"'); break;
            case '\\': out->push_back('\\'); break;
            default: *err = "unknown escape"; return false;
        }
    }
    return true;
}

bool to_cp932(const std::string& utf8, std::string* out, std::string* err) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *err = "iconv cannot convert to CP932";
        return false;
    }
    std::string in = utf8;
    char* src = in.data();
    size_t src_left = in.size();
    std::string buf(in.size() * 2 + 4, '\0');
    char* dst = buf.data();
    size_t dst_left = buf.size();
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || r != 0) {
        *err = "a character cannot be written in CP932";
        return false;
    }
    buf.resize(buf.size() - dst_left);
    *out = buf;
    return true;
}

// Writes bytes as a C string literal; octal escapes end after three digits,
// so no following character can extend them.
std::string literal(const std::string& bytes) {
    std::string s = "\"";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            s.push_back(static_cast<char>(c));
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03o", c);
            s += esc;
        }
    }
    return s + "\"";
}

// The conversions of a printf format, in order ("sd" for "%-5s ... %d").
std::string conversions(const std::string& format) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t j = format.find_first_not_of("-+ #0123456789.", i + 1);
        if (j == std::string::npos) break;
        if (format[j] != '%') out.push_back(format[j]);
        i = j;
    }
    return out;
}

// The quoted text that starts at line[*at] (a '"'), raw, its escapes kept;
// *at moves past its closing quote. False when it does not close.
bool take_quoted(const std::string& line, size_t* at, std::string* raw) {
    if (*at >= line.size() || line[*at] != '"') return false;
    for (size_t i = *at + 1; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            *raw = line.substr(*at + 1, i - *at - 1);
            *at = i + 1;
            return true;
        }
    }
    return false;
}

// A text with its English form: the CP932 text, recognised by kob-host,
// and what a person reads instead when the locale's messages are not
// Japanese.
struct EnglishForm {
    std::string Cp932;
    std::string English;
};

bool write_english(const char* path, const std::vector<EnglishForm>& forms) {
    std::ostringstream out;
    out << "// Generated from texts/texts.txt by gen_texts: do not edit.\n"
           "// KOB's texts that have an English form: the CP932 text as KOB sends\n"
           "// it (a printf format) and the English form, with the same conversions\n"
           "// in the same order.\n\n"
           "#ifndef KOB_TEXT_ENGLISH_H_\n#define KOB_TEXT_ENGLISH_H_\n\n"
           "struct TextEnglish {\n    const char* Text;\n    const char* English;\n};\n\n"
           "inline constexpr TextEnglish kTextEnglish[] = {\n";
    for (const EnglishForm& f : forms) out << "    {" << literal(f.Cp932) << ", " << literal(f.English) << "},\n";
    out << "};\n\n#endif  // KOB_TEXT_ENGLISH_H_\n";
    std::ofstream file(path);
    file << out.str();
    return static_cast<bool>(file);
}

// Adds every double-byte character of a CP932 text to chars.
void collect_characters(const std::string& cp932, std::set<uint16_t>* chars) {
    for (Cp932Walk w(cp932.data(), cp932.size()); !w.done(); w.next()) {
        if (w.Size != 2) continue;
        const auto* pair = reinterpret_cast<const unsigned char*>(cp932.data() + w.At);
        chars->insert(static_cast<uint16_t>((pair[0] << 8) | pair[1]));
    }
}

// The code point of one character's UTF-8 form (two to four bytes).
unsigned code_point(const std::string& utf8) {
    const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
    unsigned lead_bits = utf8.size() == 2 ? 0x1F : utf8.size() == 3 ? 0x0F : 0x07;
    unsigned c = b[0] & lead_bits;
    for (size_t i = 1; i < utf8.size(); ++i) c = c << 6 | (b[i] & 0x3F);
    return c;
}

bool write_characters(const char* path, const std::set<uint16_t>& chars, std::string* err) {
    std::ostringstream out;
    out << "// Generated from texts/texts.txt by gen_texts: do not edit.\n"
           "// The double-byte characters of KOB's texts, by CP932 code, with their\n"
           "// UTF-8 form and their Unicode code point.\n\n"
           "#ifndef KOB_TEXT_CHARACTERS_H_\n#define KOB_TEXT_CHARACTERS_H_\n\n"
           "#include <stdint.h>\n\n"
           "struct TextCharacter {\n    uint16_t Cp932;\n    char Utf8[4];\n    uint32_t Unicode;\n};\n\n"
           "inline constexpr TextCharacter kTextCharacters[] = {\n";
    iconv_t cd = iconv_open("UTF-8", "CP932");
    for (uint16_t code : chars) {
        char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        char utf8[8] = {};
        char* src = in;
        size_t src_left = 2;
        char* dst = utf8;
        size_t dst_left = 4;
        if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) {
            *err = "a character has no UTF-8 form";
            iconv_close(cd);
            return false;
        }
        char row[64];
        std::snprintf(row, sizeof row, "    {0x%04X, ", code);
        std::string form(utf8, 4 - dst_left);
        char unicode[32];
        std::snprintf(unicode, sizeof unicode, ", 0x%04X", code_point(form));
        out << row << literal(form) << unicode << "},\n";
    }
    iconv_close(cd);
    out << "};\n\n"
           "// The character of KOB's texts with that CP932 code (lead byte first), or\n"
           "// null when KOB's texts have none.\n"
           "inline const TextCharacter* text_character(uint16_t code) {\n"
           "    const TextCharacter* first = kTextCharacters;\n"
           "    const TextCharacter* last = kTextCharacters + sizeof kTextCharacters / sizeof kTextCharacters[0];\n"
           "    while (first < last) {\n"
           "        const TextCharacter* mid = first + (last - first) / 2;\n"
           "        if (mid->Cp932 == code) return mid;\n"
           "        if (mid->Cp932 < code) first = mid + 1; else last = mid;\n"
           "    }\n"
           "    return nullptr;\n"
           "}\n\n"
           "#endif  // KOB_TEXT_CHARACTERS_H_\n";
    std::ofstream file(path);
    file << out.str();
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: gen_texts INPUT OUTPUT [CHARACTERS [ENGLISH]]\n");
        return 2;
    }
    std::set<uint16_t> chars;
    std::vector<EnglishForm> english;
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "gen_texts: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream header;
    header << "// Generated from texts/texts.txt by gen_texts: do not edit.\n"
              "// KOB's fixed texts as CP932 byte strings.\n\n"
              "#ifndef KOB_TEXTS_H_\n#define KOB_TEXTS_H_\n\n";
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        size_t space = line.find(' ');
        size_t at = space == std::string::npos ? line.size() : space + 1;
        std::string err, raw, raw_english, text, text_english, cp932;
        bool has_english = false;
        if (!take_quoted(line, &at, &raw)) {
            err = "expected: Name \"text\" [\"English form\"]";
        } else if (at < line.size()) {
            ++at;
            has_english = line[at - 1] == ' ' && take_quoted(line, &at, &raw_english) && at == line.size();
            if (!has_english) err = "expected: Name \"text\" [\"English form\"]";
        }
        if (err.empty() && unescape(raw, &text, &err) && to_cp932(text, &cp932, &err) && has_english &&
            unescape(raw_english, &text_english, &err)) {
            if (conversions(text) != conversions(text_english)) {
                err = "the English form's conversions differ from the text's";
            } else if (!to_cp932(text_english, &raw_english, &err)) {
                err = "the English form: " + err;
            } else {
                english.push_back({cp932, raw_english});
            }
        }
        if (!err.empty()) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], number, err.c_str());
            return 1;
        }
        collect_characters(cp932, &chars);
        header << "inline constexpr char kText" << line.substr(0, space)
               << "[] = " << literal(cp932) << ";\n";
    }
    header << "\n#endif  // KOB_TEXTS_H_\n";
    std::ofstream out(argv[2]);
    out << header.str();
    if (!out) return 1;
    std::string err;
    if (argc >= 4 && !write_characters(argv[3], chars, &err)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], err.c_str());
        return 1;
    }
    if (argc == 5 && !write_english(argv[4], english)) {
        std::fprintf(stderr, "gen_texts: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
