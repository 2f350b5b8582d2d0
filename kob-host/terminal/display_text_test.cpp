#include "kob-host/terminal/display_text.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>

#include "kob_text_characters.h"
#include "kob_texts.h"

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Widths beyond ASCII need a UTF-8 locale, as the terminal host sets one.
class DisplayTextTest : public testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so a system without this locale
    // reports the missing locale rather than wrong widths.
    void SetUp() override { ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    // The locale belongs to the whole process, so it is put back for whatever test runs next.
    void TearDown() override { setlocale(LC_CTYPE, "C"); }
};

std::wstring chars(const DisplayText& text) { return display_string(text); }

TEST_F(DisplayTextTest, DecodesCp932WithWidths) {
    struct Case {
        const char* Bytes;
        std::wstring Chars;
        int Width;
    };
    const Case cases[] = {
        {"C:\\DOC\\MEMO.TXT", L"C:\\DOC\\MEMO.TXT", 15},
        {"\x93\xfa\x96\x7b", L"\u65e5\u672c", 4},       // 日本: two columns each
        {"\xb1\xb2", L"\uff71\uff72", 2},                // half-width katakana
        {"*\x83\x81\x83\x82:memo", L"*\u30e1\u30e2:memo", 10},
        {"", L"", 0},
    };
    // Characters and columns are checked apart, since they differ: the two kanji take 4 columns,
    // the two half-width katakana take 2.
    for (const Case& c : cases) {
        DisplayText text = display_decode(c.Bytes);
        EXPECT_EQ(chars(text), c.Chars) << c.Bytes;
        EXPECT_EQ(display_width(text), c.Width) << c.Bytes;
    }
}

// KOB's own characters are decoded from the build's table, not by the
// converter: each must come out as the converter has it.
// The columns up to the last ':' of text as drawn.
int columns_before_colon(const DisplayText& text) {
    int width = 0, before = -1;
    for (const DisplayChar& c : text) {
        if (c.Char == L':') before = width;
        width += c.Width;
    }
    return before;
}

TEST_F(DisplayTextTest, AmbiguousWidthCharactersKeepTheCommentColumn) {
    // Menu items as KOB pads them, "%c%-32s:%s" by bytes: ':' at byte 33.
    const char* paths[] = {
        "C:\\\x87\x40.TXT",            // ①
        "C:\\\xfa\x40\xfa\x41.TXT",    // ⅰⅱ
        "C:\\\x81\x9b\x93\xfa.TXT",    // ○日
        "C:\\PLAIN.TXT",
    };
    for (const char* locale : {"C.UTF-8", "ja_JP.UTF-8"}) {
        if (setlocale(LC_CTYPE, locale) == nullptr) continue;
        for (const char* path : paths) {
            char item[64];
            snprintf(item, sizeof item, " %-32s:\x87\x40 x", path);
            DisplayText text = display_decode_padded(item);
            EXPECT_EQ(columns_before_colon(text), 33) << locale << " " << path;
            // The comment's own blank stays.
            EXPECT_EQ(text[text.size() - 2].Char, L' ') << locale << " " << path;
        }
    }
    // No padding to give back from: every blank stays.
    setlocale(LC_CTYPE, "C.UTF-8");
    EXPECT_EQ(chars(display_decode_padded("\x87\x40 x")), L"\u2460 x");
    EXPECT_EQ(chars(display_decode_padded("\x87\x40x  y")), L"\u2460x   y");
}

// KOB's own characters are decoded from the build's table, not by the
// converter: each must come out as the converter has it.
TEST_F(DisplayTextTest, KobsOwnCharactersDecodeAsTheConverterHasThem) {
    iconv_t cd = iconv_open("WCHAR_T", "CP932");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (const TextCharacter& c : kTextCharacters) {
        // The high byte goes first, as a double-byte character is stored; 0x93FA becomes 93 FA.
        char in[2] = {static_cast<char>(c.Cp932 >> 8), static_cast<char>(c.Cp932 & 0xFF)};
        wchar_t out = 0;
        char* src = in;
        size_t src_left = sizeof in;
        char* dst = reinterpret_cast<char*>(&out);
        size_t dst_left = sizeof out;
        // iconv returns the number of inexact conversions, so only -1 is a failure here.
        ASSERT_NE(iconv(cd, &src, &src_left, &dst, &dst_left), static_cast<size_t>(-1)) << c.Cp932;
        EXPECT_EQ(chars(display_decode(std::string_view(in, 2))), std::wstring(1, out)) << c.Cp932;
    }
    iconv_close(cd);
    EXPECT_EQ(chars(display_decode(kTextTermHintMove)), L"\u2191\u2193 move");
}

TEST_F(DisplayTextTest, UndecodableAndControlBytesBecomeVisibleReplacements) {
    struct Case {
        std::string Bytes;
        std::wstring Chars;
    };
    const Case cases[] = {
        {"a\x80" "b", std::wstring(L"a") + kReplacement + L"b"},     // no such byte
        {"ab\x82", std::wstring(L"ab") + kReplacement},              // cut lead byte
        {"\x81 x", std::wstring(1, kReplacement) + L" x"},          // bad trail byte
        {"a\nb", std::wstring(L"a") + kReplacement + L"b"},          // LF in a path
        {"a\x7f", std::wstring(L"a") + kReplacement},                // DEL
        {"\xff", std::wstring(1, kReplacement)},
    };
    for (const Case& c : cases) {
        DisplayText text = display_decode(c.Bytes);
        EXPECT_EQ(chars(text), c.Chars) << c.Bytes;
        EXPECT_EQ(display_width(text), static_cast<int>(c.Chars.size())) << c.Bytes;
        // A menu item's bytes decode alike: no run of blanks to pad here.
        EXPECT_EQ(chars(display_decode_padded(c.Bytes)), c.Chars) << c.Bytes;
    }
}

// kob-host's own texts come in UTF-8 with whatever the person wrote in them.
TEST_F(DisplayTextTest, DecodesUtf8AsCp932IsDecoded) {
    const struct {
        const char* Utf8;
        std::wstring Chars;
        int Width;
    } cases[] = {
        {"C:\\A.TXT", L"C:\\A.TXT", 8},
        {"\xc2\xa5 \xe6\x97\xa5", L"\u00a5 \u65e5", 4},                 // ¥ 日
        {"\xf0\x9f\x98\x80", L"\U0001f600", 2},                         // an emoji CP932 lacks
        {"a\xff" "b", std::wstring(L"a") + kReplacement + L"b", 3},      // not UTF-8
        {"a\x1b" "b\xc2\x9b", std::wstring(L"a") + kReplacement + L"b" + kReplacement, 4},  // controls
        {"\xe6\x97", std::wstring(2, kReplacement), 2},                  // a cut character: each byte
    };
    for (const auto& c : cases) {
        DisplayText text = display_decode_utf8(c.Utf8);
        EXPECT_EQ(chars(text), c.Chars) << c.Utf8;
        EXPECT_EQ(display_width(text), c.Width) << c.Utf8;
    }
}

TEST_F(DisplayTextTest, FitNeverSplitsADoubleWidthCharacter) {
    DisplayText text = display_decode("a\x93\xfa\x96\x7b" "b");  // a日本b: 1+2+2+1
    // At 4 columns, a and the first kanji use 3; the second would reach 5, so the answer is 2
    // characters and one column stays free.
    const struct {
        int Columns;
        size_t Fits;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 4}, {99, 4}};
    for (const auto& c : cases) EXPECT_EQ(display_fit(text, c.Columns), c.Fits) << c.Columns;
}

TEST_F(DisplayTextTest, WrapBreaksAtCharacterBoundaries) {
    DisplayText text = display_decode("\x82\xa0\x82\xa2\x82\xa4\x82\xa6");  // あいうえ
    // Two characters use 4 of the 5 columns and a third would need 6. With no blank to break at,
    // the line is cut there.
    std::vector<DisplayText> lines = display_wrap(text, 5);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(chars(lines[0]), L"\u3042\u3044");
    EXPECT_EQ(chars(lines[1]), L"\u3046\u3048");
    EXPECT_EQ(display_wrap(DisplayText{}, 5).size(), 1u);
    // No two-column character fits in 1 column, so each line is forced to take one; otherwise the
    // loop would never advance.
    EXPECT_EQ(display_wrap(text, 1).size(), 4u) << "too narrow still moves on";
}

TEST_F(DisplayTextTest, WrapKeepsWordsWhole) {
    // An indent applies only when twice its size fits the line. With indent 7, 16 columns leave 9
    // for later lines, but at 10 columns 14 is too much and they start at the edge. At 8 columns
    // "move the" fills the line exactly, and the blank just past the edge serves as the break.
    const struct {
        const char* Text;
        int Columns;
        int Indent;
        std::vector<std::wstring> Lines;
    } cases[] = {
        {"move the cursor", 10, 0, {L"move the", L"cursor"}},
        {"move the cursor", 8, 0, {L"move the", L"cursor"}},
        {"move  the   cursor", 9, 0, {L"move  the", L"cursor"}},  // the blanks at a break go
        {"a verylongword", 6, 0, {L"a", L"verylo", L"ngword"}},  // a long word is cut
        {"Enter  open the marked items", 16, 7, {L"Enter  open the", L"       marked", L"       items"}},
        {"Enter  open the marked", 10, 7, {L"Enter", L"open the", L"marked"}},  // no room to indent
        {"[C:\\LONG_NAME.TXT] \x82\xa0\x82\xa2", 20, 0, {L"[C:\\LONG_NAME.TXT]", L"\u3042\u3044"}},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> got;
        for (const DisplayText& line : display_wrap(display_decode(c.Text), c.Columns, c.Indent)) {
            got.push_back(chars(line));
        }
        // Comparing whole vectors also catches a missing or extra line.
        EXPECT_EQ(got, c.Lines) << c.Text << " in " << c.Columns;
    }
}

}  // namespace
