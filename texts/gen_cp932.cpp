// gen_cp932: writes the build machine's CP932 mapping as tables.
//
//   gen_cp932 OUTPUT
//
// Asks the C library's iconv "CP932" for every byte, every lead byte with
// every byte after it, and every code point, and writes kob_cp932_table.h:
// the programs then convert CP932 from these tables and never load the
// converter's module at run time (a static program could only load it
// through a second C library). Exits 1 when iconv behaves in a way the
// tables cannot hold: a character that decodes to more than one code point,
// a pair that consumes one byte, a conversion iconv counts as irreversible.

#include <errno.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What iconv makes of some bytes: the code points it wrote, the bytes it
// read, and how it stopped (0 at the end of the input, else errno).
struct Outcome {
    std::u32string Chars;
    size_t Read = 0;
    int Stop = 0;
    size_t Irreversible = 0;
};

Outcome convert(iconv_t cd, const std::string& in, size_t unit) {
    Outcome o;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buf[64];
    char* dst = buf;
    size_t dst_left = sizeof buf;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    if (r == static_cast<size_t>(-1)) {
        o.Stop = errno;
    } else {
        o.Irreversible = r;
    }
    o.Read = in.size() - src_left;
    size_t written = sizeof buf - dst_left;
    if (unit == 4) {
        for (size_t i = 0; i + 4 <= written; i += 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(buf + i);
            o.Chars.push_back(static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24));
        }
    } else {
        for (size_t i = 0; i < written; ++i) o.Chars.push_back(static_cast<unsigned char>(buf[i]));
    }
    return o;
}

// The UTF-8 form of any value below 200000h, surrogates included: what they
// become is iconv's to decide.
std::string utf8(uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "gen_cp932: %s\n", why.c_str());
    return 1;
}

std::string hex(unsigned value, int digits = 4) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%0*X", digits, value);
    return s;
}

// Writes values as rows of a C array, sixteen a row.
void rows(std::ostringstream& out, const uint16_t* values, size_t n, const char* indent, int digits = 4) {
    for (size_t i = 0; i < n; ++i) {
        out << (i % 16 == 0 ? indent : " ") << hex(values[i], digits) << ",";
        if (i % 16 == 15 || i + 1 == n) out << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_cp932 OUTPUT\n");
        return 2;
    }
    iconv_t decode = iconv_open("UTF-32LE", "CP932");
    iconv_t encode = iconv_open("CP932", "UTF-8");
    if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1)) {
        return fail("iconv cannot convert CP932");
    }
    constexpr uint16_t kNoChar = 0xFFFF, kLead = 0xFFFE;

    // Each byte alone: a character, a byte that stands for nothing, or the
    // lead byte of a pair (iconv asks for more).
    uint16_t single[256];
    int leads = 0;
    uint8_t lead_index[256] = {};
    for (int b = 0; b < 256; ++b) {
        Outcome o = convert(decode, std::string(1, static_cast<char>(b)), 4);
        if (o.Stop == 0 && o.Chars.size() == 1 && o.Chars[0] < kLead && o.Irreversible == 0) {
            single[b] = static_cast<uint16_t>(o.Chars[0]);
        } else if (o.Stop == EILSEQ && o.Read == 0) {
            single[b] = kNoChar;
        } else if (o.Stop == EINVAL && o.Read == 0) {
            single[b] = kLead;
            lead_index[b] = static_cast<uint8_t>(++leads);
        } else {
            return fail("byte " + hex(b) + " converts in a way the tables cannot hold");
        }
    }

    // Each lead byte with each byte after it: one character of two bytes,
    // or nothing (iconv stops at the lead byte).
    std::string pairs_text;
    std::ostringstream pairs;
    for (int lead = 0; lead < 256; ++lead) {
        if (lead_index[lead] == 0) continue;
        uint16_t row[256];
        for (int trail = 0; trail < 256; ++trail) {
            std::string in{static_cast<char>(lead), static_cast<char>(trail)};
            Outcome o = convert(decode, in, 4);
            if (o.Stop == 0 && o.Read == 2 && o.Chars.size() == 1 && o.Chars[0] < kLead && o.Irreversible == 0) {
                row[trail] = static_cast<uint16_t>(o.Chars[0]);
            } else if (o.Stop == EILSEQ && o.Read == 0) {
                row[trail] = kNoChar;
            } else {
                return fail("pair " + hex(lead << 8 | trail) + " converts in a way the tables cannot hold");
            }
        }
        pairs << "    {  // lead byte " << hex(lead) << "\n";
        rows(pairs, row, 256, "        ");
        pairs << "    },\n";
    }

    // Each code point that CP932 writes, with the bytes iconv chooses for it:
    // where CP932 has a character twice, iconv's choice.
    // Some code points iconv accepts and writes nothing for (the tags): they
    // must be one run, kept as its first and last.
    std::map<uint32_t, uint16_t> reverse;
    uint32_t dropped_first = 1, dropped_last = 0;
    for (uint32_t c = 0; c < 0x110000; ++c) {
        Outcome o = convert(encode, utf8(c), 1);
        if (o.Stop != 0) continue;
        if (o.Chars.empty() && o.Irreversible == 0 && o.Read > 0) {
            if (dropped_first > dropped_last) {
                dropped_first = c;
            } else if (dropped_last + 1 != c) {
                return fail("the code points written as nothing are not one run");
            }
            dropped_last = c;
            continue;
        }
        if (c > 0xFFFF || o.Irreversible != 0 || o.Chars.size() > 2) {
            return fail("code point " + hex(c) + " converts in a way the tables cannot hold");
        }
        reverse[c] = static_cast<uint16_t>(o.Chars.size() == 1 ? o.Chars[0] : o.Chars[0] << 8 | o.Chars[1]);
    }
    iconv_close(decode);
    iconv_close(encode);

    // The code points CP932 writes, as pages of 256 by their high byte:
    // pages only for the blocks where it writes something.
    uint16_t page_of[256] = {};
    std::vector<std::array<uint16_t, 256>> pages;
    std::vector<unsigned> page_block;
    for (const auto& [unicode, code] : reverse) {
        if (code == kNoChar) return fail("code point " + hex(unicode) + " converts to bytes the tables cannot hold");
        unsigned block = unicode >> 8;
        if (page_of[block] == 0) {
            if (pages.size() == 255) return fail("too many pages of code points");
            pages.emplace_back();
            pages.back().fill(kNoChar);
            page_block.push_back(block);
            page_of[block] = static_cast<uint16_t>(pages.size());
        }
        pages[page_of[block] - 1][unicode & 0xFF] = code;
    }
    bool ascii_alike = true;
    for (uint32_t c = 0; c < 0x80; ++c) {
        auto found = reverse.find(c);
        ascii_alike = ascii_alike && single[c] == c && found != reverse.end() && found->second == c;
    }

    std::ostringstream out;
    out << "// Generated by gen_cp932 from the build machine's iconv \"CP932\": do not edit.\n"
           "// CP932 and Unicode, both ways, as that iconv converts them, so that the\n"
           "// programs convert without loading its module (protocol/cp932_unicode.h\n"
           "// reads these tables).\n\n"
           "#ifndef KOB_CP932_TABLE_H_\n#define KOB_CP932_TABLE_H_\n\n"
           "#include <stdint.h>\n\n"
           "// A cell that stands for no character.\n"
           "inline constexpr uint16_t kCp932NoChar = "
        << hex(kNoChar)
        << ";\n"
           "// A single byte that opens a pair: its character is in kCp932Pairs.\n"
           "inline constexpr uint16_t kCp932Lead = "
        << hex(kLead)
        << ";\n\n"
           "// The code point of each byte on its own, or one of the two above.\n"
           "inline constexpr uint16_t kCp932Single[256] = {\n";
    rows(out, single, 256, "    ");
    out << "};\n\n"
           "// For each byte, 1 + its row in kCp932Pairs when it is a lead byte, else 0.\n"
           "inline constexpr uint8_t kCp932LeadRow[256] = {\n";
    uint16_t index_values[256];
    for (int b = 0; b < 256; ++b) index_values[b] = lead_index[b];
    rows(out, index_values, 256, "    ", 2);
    out << "};\n\n"
           "// The code point of each lead byte with each byte after it, by lead\n"
           "// byte's row and second byte, or kCp932NoChar.\n"
           "inline constexpr uint16_t kCp932Pairs["
        << leads << "][256] = {\n"
        << pairs.str()
        << "};\n\n"
           "// The code points that convert to nothing at all: the first and last\n"
           "// of their run (none when the first is above the last).\n"
           "inline constexpr uint32_t kCp932DroppedFirst = "
        << hex(dropped_first) << ", kCp932DroppedLast = " << hex(dropped_last)
        << ";\n\n"
           "// Whether every ASCII byte and every code point below 80h convert as\n"
           "// themselves, so that a run of ASCII may be copied as it is.\n"
           "inline constexpr bool kCp932AsciiAlike = "
        << (ascii_alike ? "true" : "false")
        << ";\n\n"
           "// For each block of 256 code points (the code point shifted right by 8),\n"
           "// 1 + its page in kCp932Encode, or 0 when CP932 writes none of them.\n"
           "inline constexpr uint8_t kCp932EncodePage[256] = {\n";
    rows(out, page_of, 256, "    ", 2);
    out << "};\n\n"
           "// The CP932 bytes of each code point of a page, by its low byte: one\n"
           "// byte below 100h, else the lead byte in the high byte; kCp932NoChar\n"
           "// where CP932 writes nothing for it.\n"
           "inline constexpr uint16_t kCp932Encode["
        << pages.size() << "][256] = {\n";
    for (size_t page = 0; page < pages.size(); ++page) {
        out << "    {  // code points " << hex(static_cast<unsigned>(page_block[page] << 8)) << " on\n";
        rows(out, pages[page].data(), 256, "        ");
        out << "    },\n";
    }
    out << "};\n\n#endif  // KOB_CP932_TABLE_H_\n";
    std::ofstream file(argv[1]);
    file << out.str();
    if (!file) return fail(std::string("cannot write ") + argv[1]);
    return 0;
}
