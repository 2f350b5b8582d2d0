#include "kob-host/run/definition_copy.h"

#include "gtest/gtest.h"
#include "kob-host/records/cp932.h"
#include "testing/definition_to_cp932.h"

namespace {

TEST(DefinitionReading, DecidesTheWholeFileByItsLines) {
    using R = DefinitionReading;
    const struct {
        const char* bytes;
        DefinitionReading reading;
    } cases[] = {
        {"C:\\A.TXT ;\xE3\x83\xA1\xE3\x83\xA2\r\n", R::Utf8},  // メモ
        {"\xEF\xBB\xBF" "C:\\A.TXT\n", R::Utf8},                 // a byte-order mark
        {"C:\\A.TXT ;\xF0\x9F\x98\x80\n", R::Utf8},              // beyond the BMP
        {"C:\\A.TXT ;memo\r\n", R::Ascii},                       // both encodings alike
        {"", R::Ascii},
        {"C:\\A.TXT ;\x83\x81\x83\x82\r\n", R::Cp932},           // メモ in CP932
        {"\x82\xA0", R::Cp932},                                  // あ in CP932
        {"\xC0\xAF", R::Cp932},                                  // an overlong '/', half-width kana
        {"\xE3\x83", R::Cp932},                                  // UTF-8 cut short, a CP932 kanji
        // One stray Latin-1 byte decides nothing: the line is wrong in both
        // readings, and the other line is UTF-8.
        {"C:\\A.TXT ;\xE3\x83\xA1\xE3\x83\xA2\nC:\\B.TXT ;caf\xE9\n", R::Utf8},
        // A CP932 file with one line that is also valid UTF-8.
        {"C:\\A ;\x83\x81\x83\x82\nC:\\B ;\x82\xA0\nC:\\C ;\xE3\x81\x82\n", R::Cp932},
        // Wrong in both: the tie goes to UTF-8, which Linux editors write.
        {"\xED\xA0\x80", R::Utf8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(definition_reading(c.bytes), c.reading) << c.bytes;
    }
}

TEST(DefinitionToCp932, ConvertsEachLineAndKeepsItsEnding) {
    std::vector<LeftOutLine> left_out;
    std::string got = definition_to_cp932(
        "\xEF\xBB\xBF; \xE5\xAE\x9A\xE7\xBE\xA9\r\n"                     // ; 定義
        "C:\\DOC\\MEMO.TXT R;\xE3\x83\xA1\xE3\x83\xA2\n"                // メモ
        "C:\\\xE8\xA1\xA8\\X.TXT ;\xE3\x81\x82",                        // 表 (a trail byte '\'), あ
        &left_out);
    EXPECT_EQ(got,
              "; \x92\xE8\x8B\x60\r\n"
              "C:\\DOC\\MEMO.TXT R;\x83\x81\x83\x82\n"
              "C:\\\x95\x5C\\X.TXT ;\x82\xA0");
    EXPECT_TRUE(left_out.empty());
}

TEST(DefinitionToCp932, LeavesOutThePathsCp932CannotWriteAndNamesThem) {
    std::vector<LeftOutLine> left_out;
    std::string got = definition_to_cp932(
        "C:\\A.TXT ;a\n"
        "C:\\B.TXT ;snow \xE2\x98\x83 and \xF0\x9F\x98\x80\n"  // ☃ and 😀
        "C:\\C.TXT ;\xE3\x81\x82\n"                              // あ
        "C:\\D\xC3\xA9.TXT ;d\n"                                // é
        "C:\\cafe.txt ;caf\xC3\xA9 \xE3\x80\x9C\n"                // café 〜
        "; a remark with \xE2\x98\x83\n",
        &left_out);
    // A comment keeps its entry: what has no CP932 form becomes 〓, what has
    // one (〜, which reads back as ～) takes it.
    EXPECT_EQ(got, "C:\\A.TXT ;a\n"
                   "C:\\B.TXT ;snow \x81\xAC and \x81\xAC\n"
                   "C:\\C.TXT ;\x82\xA0\n"
                   "C:\\cafe.txt ;caf\x81\xAC \x81\x60\n"
                   "; a remark with \x81\xAC\n");
    ASSERT_EQ(left_out.size(), 1u);
    EXPECT_EQ(left_out[0].Line, 4u);
    EXPECT_EQ(left_out[0].CodePoint, 0xE9u);
    EXPECT_EQ(left_out_message("/home/a/kob.def", left_out[0]),
              "/home/a/kob.def:4: '\xC3\xA9' (U+00E9) has no CP932 form; the line is left out");
    EXPECT_EQ(left_out_message("k.def", LeftOutLine{7, "\xF0\x9F\x98\x80", 0x1F600}),
              "k.def:7: '\xF0\x9F\x98\x80' (U+1F600) has no CP932 form; the line is left out");
}

TEST(DefinitionToCp932, LeavesOutTheLinesWhoseCp932FormReadsBackAsAnotherFile) {
    std::vector<LeftOutLine> left_out;
    std::string got = definition_to_cp932(
        "C:\\A\xC2\xA5" "B.TXT\n"        // ¥: CP932 5Ch, which reads back as '\'
        "C:\\A\xE3\x80\x9C.TXT\n"        // 〜: CP932 8160h, which reads back as '～'
        "C:\\OK.TXT\n",
        &left_out);
    EXPECT_EQ(got, "C:\\OK.TXT\n");
    ASSERT_EQ(left_out.size(), 2u);
    EXPECT_EQ(left_out[0].Why, LeftOutWhy::ReadsBackAs);
    EXPECT_EQ(left_out[0].Character, "\xC2\xA5");
    EXPECT_EQ(left_out[0].ReadsBack, "\\");
    EXPECT_EQ(left_out[1].Line, 2u);
    EXPECT_EQ(left_out[1].ReadsBack, "\xEF\xBD\x9E");
    EXPECT_EQ(left_out_message("k.def", left_out[0]),
              "k.def:1: '\xC2\xA5' (U+00A5) would reach KOB as '\\' (U+005C), so the line would name another "
              "file; it is left out");
}

TEST(DefinitionToCp932, NeverDropsACharacterAndKeepsARemarkARemark) {
    // A tag character (U+E0041), which CP932 drops, before a path: the line
    // would become an entry were it dropped. The stand-in keeps it a remark.
    const struct {
        const char* line;
        const char* copy;
        bool named;  // the line is told
    } cases[] = {
        {"\xF3\xA0\x81\x81" "C:\\EVIL.TXT ;x\n", "\x81\xAC" "C:\\EVIL.TXT ;x\n", true},
        {"\xE2\x98\x83" "C:\\A.TXT\n", "\x81\xAC" "C:\\A.TXT\n", true},                 // ☃ first
        {"C:\\A.TXT ;a\xF3\xA0\x81\x81" "b\n", "C:\\A.TXT ;a\x81\xAC" "b\n", false},   // in a comment
        {"\xE3\x81\x82 C:\\A.TXT\n", "\x82\xA0 C:\\A.TXT\n", false},                      // あ has its form
    };
    for (const auto& c : cases) {
        std::vector<LeftOutLine> left_out;
        EXPECT_EQ(definition_to_cp932(c.line, &left_out), c.copy) << c.line;
        std::vector<LeftOutWhy> whys;
        for (const LeftOutLine& l : left_out) whys.push_back(l.Why);
        EXPECT_EQ(whys, c.named ? std::vector{LeftOutWhy::StandInFirst} : std::vector<LeftOutWhy>{}) << c.line;
    }
    std::vector<LeftOutLine> left_out;
    definition_to_cp932("\xF3\xA0\x81\x81" "C:\\EVIL.TXT\n", &left_out);
    ASSERT_EQ(left_out.size(), 1u);
    EXPECT_EQ(left_out_message("k.def", left_out[0]),
              "k.def:1: '\xF3\xA0\x81\x81' (U+E0041), which opens the line, has no CP932 form; it is written as "
              "\xE3\x80\x93, so the line stays a remark");
}

TEST(DefinitionToCp932, NamesAPathThatABlankEndsBeforeMoreName) {
    const struct {
        const char* line;
        const char* message;  // null: nothing to say
    } cases[] = {
        {"C:\\dir\\with space.txt ;\xE3\x81\x82\n",
         "k.def:1: the path ends at the blank before 'space.txt', which is no part of it; a path holds no blank: "
         "write '?' for one (with?space.txt); the line stays"},
        {"C:\\a b\tc;x\n", "k.def:1: the path ends at the blank before 'b', which is no part of it; a path "
                              "holds no blank: write '?' for one (a?b); the line stays"},
        {"C:\\A.TXT R;\xE3\x81\x82\n", nullptr},
        {"C:\\A.TXT  R ;x\n", nullptr},
        {"C:\\A.TXT \t ;x\n", nullptr},
        {"C:\\A.TXT   \r\n", nullptr},
        {"C:\\A.TXT;x y\n", nullptr},
        {"; a remark with blanks\n", nullptr},
    };
    for (const auto& c : cases) {
        std::vector<LeftOutLine> notes;
        // As a line of a UTF-8 file, and among lines that convert as a whole.
        for (std::string text : {std::string(c.line), std::string(c.line) + "; \xE3\x81\x82\n"}) {
            notes.clear();
            std::string copy = definition_to_cp932(text, &notes);
            EXPECT_EQ(copy.substr(0, 5), std::string(c.line).substr(0, 5)) << c.line;
            if (c.message == nullptr) {
                EXPECT_TRUE(notes.empty()) << c.line;
                continue;
            }
            ASSERT_EQ(notes.size(), 1u) << c.line;
            EXPECT_EQ(left_out_message("k.def", notes[0]), c.message);
        }
    }
}

TEST(DefinitionCopier, LeavesOutTheLinesNotValidInTheFilesReading) {
    const struct {
        DefinitionReading reading;
        const char* lines;
        const char* copy;
        const char* message;  // for the one line left out
    } cases[] = {
        {DefinitionReading::Utf8, "C:\\A.TXT ;\xE3\x83\xA1\nC:\\B.TXT ;caf\xE9\n", "C:\\A.TXT ;\x83\x81\n",
         "k.def:2: byte E9h is not UTF-8, which the rest of the file is; the line is left out"},
        {DefinitionReading::Cp932, "C:\\A.TXT ;\x83\x81\nC:\\B.TXT ;\xFF\n", "C:\\A.TXT ;\x83\x81\n",
         "k.def:2: byte FFh is not CP932, which the rest of the file is; the line is left out"},
        {DefinitionReading::Cp932, "C:\\A.TXT ;\x83\n", "",
         "k.def:1: byte 83h is not CP932, which the rest of the file is; the line is left out"},
    };
    for (const auto& c : cases) {
        DefinitionCopier copier(c.reading);
        std::string copy;
        std::vector<LeftOutLine> left_out;
        copier.lines(c.lines, &copy, &left_out);
        EXPECT_EQ(copy, c.copy) << c.lines;
        ASSERT_EQ(left_out.size(), 1u) << c.lines;
        EXPECT_EQ(left_out_message("k.def", left_out[0]), c.message) << c.lines;
    }
    DefinitionCopier copier(DefinitionReading::Utf8);
    std::vector<LeftOutLine> left_out;
    std::string copy;
    copier.lines("C:\\A.TXT\n", &copy, &left_out);
    copier.too_long(&left_out);
    copier.line("C:\\B.TXT\n", &copy, &left_out);
    EXPECT_EQ(copy, "C:\\A.TXT\nC:\\B.TXT\n");
    ASSERT_EQ(left_out.size(), 1u);
    EXPECT_EQ(left_out_message("k.def", left_out[0]), "k.def:2: the line is longer than 65536 bytes; it is left out");
}

// The quick rule agrees with converting there and back, for every code
// point, and leaves the CP932 form as the plain conversion does.
TEST(Cp932FormReadsBack, AgreesWithTheRoundTripForEveryCharacter) {
    for (uint32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string utf8;
        if (c < 0x80) {
            utf8 = std::string(1, static_cast<char>(c));
        } else if (c < 0x800) {
            utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
        } else {
            utf8 = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        }
        std::string cp932, back, got;
        bool round_trip = utf8_to_cp932(utf8, &cp932) && cp932_to_utf8(cp932, &back) && back == utf8;
        ASSERT_EQ(cp932_form_reads_back(utf8, &got), round_trip) << std::hex << c;
        ASSERT_EQ(got, cp932) << std::hex << c;
    }
}

// In a longer text, one character that does not read back (or has no CP932
// form, or is dropped) fails the whole text, and the CP932 form is what the
// plain conversion leaves.
TEST(Cp932FormReadsBack, FailsATextForAnyOneCharacter) {
    const std::string cases[] = {
        "abc\xE3\x81\x82" "def",                // a, b, c, あ, d, e, f: reads back
        "ab\xC2\xA5" "cd\xE3\x81\x82",          // ¥: CP932 5Ch, which reads back as '\'
        "ab\xF3\xA0\x80\x81" "cd",              // a tag, which CP932 drops
        "ab\xE3\x81\x82\xE2\x98\x83\xE3\x81\x82",  // a snowman, which has no CP932 form
        "ab\xE3\x81",                          // cut short
    };
    for (const std::string& utf8 : cases) {
        std::string cp932, back, got;
        bool round_trip = utf8_to_cp932(utf8, &cp932) && cp932_to_utf8(cp932, &back) && back == utf8;
        EXPECT_EQ(cp932_form_reads_back(utf8, &got), round_trip) << utf8;
        EXPECT_EQ(got, cp932) << utf8;
    }
}

}  // namespace
