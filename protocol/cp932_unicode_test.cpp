// The built-in CP932 tables against the C library's iconv, cell by cell in
// both directions: the programs must convert exactly as iconv would. And
// against fixed pairs that are CP932's whatever this machine's iconv says,
// so that a table made by an iconv that maps them otherwise fails too.

#include "protocol/cp932_unicode.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// What iconv makes of the start of some bytes, converting at most one
// character: the bytes it read (0 when the first character does not
// convert) and what it wrote.
struct First {
    size_t Read;
    std::string Written;
};

First iconv_first(iconv_t cd, const std::string& in, size_t room) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buf[8];
    char* dst = buf;
    size_t dst_left = room;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    bool stopped = r == static_cast<size_t>(-1) && errno != E2BIG;
    size_t read = in.size() - src_left;
    return {stopped && read == 0 ? 0 : read, std::string(buf, room - dst_left)};
}

class Cp932UnicodeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        decode_ = iconv_open("UTF-32LE", "CP932");
        encode_ = iconv_open("CP932", "UTF-8");
        ASSERT_NE(decode_, reinterpret_cast<iconv_t>(-1));
        ASSERT_NE(encode_, reinterpret_cast<iconv_t>(-1));
    }
    void TearDown() override {
        iconv_close(decode_);
        iconv_close(encode_);
    }
    iconv_t decode_ = reinterpret_cast<iconv_t>(-1);
    iconv_t encode_ = reinterpret_cast<iconv_t>(-1);
};

std::string utf32le(uint32_t c) {
    return {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF), static_cast<char>(c >> 16 & 0xFF),
            static_cast<char>(c >> 24)};
}

// Every byte alone and every pair of bytes: the first character read, its
// length and its code point are iconv's.
TEST_F(Cp932UnicodeTest, DecodesEveryByteAndPairAsIconvDoes) {
    int differ = 0;
    for (int first = 0; first < 256; ++first) {
        for (int second = -1; second < 256; ++second) {
            std::string in(1, static_cast<char>(first));
            if (second >= 0) in += static_cast<char>(second);
            First want = iconv_first(decode_, in, 4);
            uint32_t c = 0;
            size_t n = cp932_decode_char(in.data(), in.size(), &c);
            std::string got = n > 0 ? utf32le(c) : std::string();
            if (n != want.Read || got != want.Written) {
                if (++differ <= 10) ADD_FAILURE() << "bytes " << std::hex << first << " " << second;
            }
        }
    }
    EXPECT_EQ(differ, 0);
}

// Every code point, as UTF-8: CP932 writes it as iconv does, drops it where
// iconv does, and refuses it where iconv does.
TEST_F(Cp932UnicodeTest, EncodesEveryCodePointAsIconvDoes) {
    int differ = 0;
    for (uint32_t c = 0; c < 0x110000; ++c) {
        char utf8[4];
        std::string in(utf8, utf8_encode_char(c, utf8));
        First want = iconv_first(encode_, in, 2);
        char out[2];
        Cp932Run run = cp932_from_utf8(in.data(), in.size(), out, sizeof out);
        if (run.Read != want.Read || std::string(out, run.Written) != want.Written || run.Done != (want.Read > 0)) {
            if (++differ <= 10) ADD_FAILURE() << "code point " << std::hex << c;
        }
    }
    EXPECT_EQ(differ, 0);
}

// Bytes that are not UTF-8 stop the conversion where iconv stops, after the
// characters before them.
TEST_F(Cp932UnicodeTest, StopsAtBytesThatAreNotUtf8WhereIconvDoes) {
    const std::string cases[] = {
        "a\x80z",            // a stray continuation byte
        "a\xc0\x80z",        // an overlong NUL
        "a\xe0\x80\xafz",    // an overlong '/'
        "a\xe3\x81z",        // cut short before more text
        "a\xe3\x81",         // cut short at the end
        "a\xed\xa0\x80z",    // a surrogate
        "a\xf4\x90\x80\x80",  // beyond 10FFFFh
        "a\xf5\x80\x80\x80",  // a lead byte no character has
        "a\xff",
        "\xe3\x81\x82\xe2\x98\x83",  // あ, then a snowman CP932 has not
    };
    for (const std::string& in : cases) {
        iconv(encode_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t src_left = in.size();
        char want[32];
        char* dst = want;
        size_t dst_left = sizeof want;
        size_t r = iconv(encode_, &src, &src_left, &dst, &dst_left);
        char got[32];
        Cp932Run run = cp932_from_utf8(in.data(), in.size(), got, sizeof got);
        EXPECT_EQ(run.Done, r != static_cast<size_t>(-1)) << in;
        EXPECT_EQ(run.Read, in.size() - src_left) << in;
        EXPECT_EQ(std::string(got, run.Written), std::string(want, sizeof want - dst_left)) << in;
    }
}

// A run stops before a character that would not fit, having written none
// of it.
TEST(Cp932RunTest, StopsBeforeACharacterThatDoesNotFit) {
    char out[4];
    Cp932Run run = cp932_to_utf8_run("a\x82\xa0", 3, out, 3);  // a, then あ in three bytes
    EXPECT_FALSE(run.Done);
    EXPECT_EQ(run.Read, 1u);
    EXPECT_EQ(run.Written, 1u);
    run = cp932_from_utf8("\xe3\x81\x82", 3, out, 1);
    EXPECT_FALSE(run.Done);
    EXPECT_EQ(run.Written, 0u);
    run = cp932_from_utf8("abc", 3, out, 2);  // a run of ASCII stops where the room ends
    EXPECT_FALSE(run.Done);
    EXPECT_EQ(run.Read, 2u);
    EXPECT_EQ(run.Written, 2u);
    run = cp932_to_utf8_run("ab\x82\xa0" "c", 5, out, 4);  // ASCII, あ that does not fit
    EXPECT_FALSE(run.Done);
    EXPECT_EQ(run.Read, 2u);
    EXPECT_EQ(std::string(out, run.Written), "ab");
}

// CP932 bytes (one byte, or lead and trail) and the code point they stand
// for, each as CP932 writes it.
struct Cp932Pair {
    uint16_t Bytes;
    uint32_t Unicode;
};

std::string cp932_bytes(uint16_t code) {
    if (code < 0x100) return std::string(1, static_cast<char>(code));
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// Pairs that hold both ways: the bytes decode to the code point, and the
// code point encodes to the bytes. 5C is the backslash (not the yen sign),
// and the JIS symbols are the full-width forms, not the ASCII or Latin-1
// characters they resemble.
constexpr Cp932Pair kBothWays[] = {
    {0x5C, 0x005C},   // backslash
    {0x815F, 0xFF3C},  // full-width backslash
    {0x8160, 0xFF5E},  // full-width tilde, not the wave dash U+301C
    {0x8161, 0x2225},  // parallel to, not the double vertical line U+2016
    {0x817C, 0xFF0D},  // full-width hyphen-minus, not the minus sign U+2212
    {0x8191, 0xFFE0},  // full-width cent sign
    {0x8192, 0xFFE1},  // full-width pound sign
    {0x81CA, 0xFFE2},  // full-width not sign
    {0x8740, 0x2460},  // circled digit one (NEC row 13)
    {0xFA40, 0x2170},  // small roman numeral one (IBM extension)
    {0xFA55, 0xFFE4},  // full-width broken bar
    {0xFA5C, 0x7E8A},  // an IBM extension kanji
    {0xA6, 0xFF66},    // half-width katakana wo
};

// Characters CP932 holds twice or three times: each copy decodes to the
// code point, which encodes to one copy only. NEC's copies of the IBM
// extension (rows ED and EE) give way to the IBM rows (FA to FC), and those
// to NEC row 13 and the JIS symbols.
struct Cp932Copy {
    uint16_t Bytes;
    uint32_t Unicode;
    uint16_t Written;
};
constexpr Cp932Copy kCopies[] = {
    {0xED40, 0x7E8A, 0xFA5C},  // NEC's copy of an IBM extension kanji
    {0xEEEF, 0x2170, 0xFA40},  // NEC's copy of small roman numeral one
    {0xFA4A, 0x2160, 0x8754},  // IBM's roman numeral one, also in NEC row 13
    {0xFA54, 0xFFE2, 0x81CA},  // IBM's not sign, also a JIS symbol
    {0xEEF9, 0xFFE2, 0x81CA},  // NEC's copy of the same
};

void expect_decodes(uint16_t code, uint32_t unicode) {
    std::string in = cp932_bytes(code);
    uint32_t c = 0;
    EXPECT_EQ(cp932_decode_char(in.data(), in.size(), &c), in.size()) << std::hex << code;
    EXPECT_EQ(c, unicode) << std::hex << code;
}

void expect_encodes(uint32_t unicode, uint16_t code) {
    char out[2];
    int n = cp932_encode_char(unicode, out);
    ASSERT_GT(n, 0) << std::hex << unicode;
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), cp932_bytes(code)) << std::hex << unicode;
}

TEST(Cp932FixedPairsTest, DecodesAndEncodesCp932sOwnPairs) {
    for (const Cp932Pair& pair : kBothWays) {
        expect_decodes(pair.Bytes, pair.Unicode);
        expect_encodes(pair.Unicode, pair.Bytes);
    }
}

TEST(Cp932FixedPairsTest, DecodesEveryCopyAndEncodesThePreferredOne) {
    for (const Cp932Copy& copy : kCopies) {
        expect_decodes(copy.Bytes, copy.Unicode);
        expect_encodes(copy.Unicode, copy.Written);
    }
}

}  // namespace
