#include "kob-host/run/definition_copy.h"

#include "gtest/gtest.h"

namespace {

TEST(IsUtf8Definition, TakesOnlyValidUtf8WithACharacterBeyondAscii) {
    const struct {
        const char* bytes;
        bool utf8;
    } cases[] = {
        {"C:\\A.TXT ;\xE3\x83\xA1\xE3\x83\xA2\r\n", true},  // メモ
        {"\xEF\xBB\xBF" "C:\\A.TXT\n", true},                 // a byte-order mark
        {"C:\\A.TXT ;\xF0\x9F\x98\x80\n", true},              // beyond the BMP
        {"C:\\A.TXT ;memo\r\n", false},                       // ASCII: both encodings alike
        {"", false},
        {"C:\\A.TXT ;\x83\x81\x83\x82\r\n", false},           // メモ in CP932
        {"\x82\xA0", false},                                  // あ in CP932
        {"\xC0\xAF", false},                                  // an overlong '/'
        {"\xED\xA0\x80", false},                              // a surrogate
        {"\xF4\x90\x80\x80", false},                          // past U+10FFFF
        {"\xE3\x83", false},                                  // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_utf8_definition(c.bytes), c.utf8) << c.bytes;
    }
}

TEST(DefinitionToCp932, ConvertsEachLineAndKeepsItsEnding) {
    std::vector<LeftOutLine> left_out;
    std::string got = definition_to_cp932(
        "\xEF\xBB\xBF; \xE5\xAE\x9A\xE7\xBE\xA9\r\n"                     // ; 定義
        "C:\\DOC\\MEMO.TXT R;\xE3\x83\xA1\xE3\x83\xA2\n"                // メモ
        "C:\\\xE8\xA1\xA8\\X.TXT ;\xE3\x80\x9C",                        // 表 (a trail byte '\'), 〜
        &left_out);
    EXPECT_EQ(got,
              "; \x92\xE8\x8B\x60\r\n"
              "C:\\DOC\\MEMO.TXT R;\x83\x81\x83\x82\n"
              "C:\\\x95\x5C\\X.TXT ;\x81\x60");
    EXPECT_TRUE(left_out.empty());
}

TEST(DefinitionToCp932, LeavesOutTheLinesCp932CannotWriteAndNamesThem) {
    std::vector<LeftOutLine> left_out;
    std::string got = definition_to_cp932(
        "C:\\A.TXT ;a\n"
        "C:\\B.TXT ;snow \xE2\x98\x83 and \xF0\x9F\x98\x80\n"  // ☃ and 😀
        "C:\\C.TXT ;\xE3\x81\x82\n"                              // あ
        "C:\\D\xC3\xA9.TXT ;d\n",                               // é
        &left_out);
    EXPECT_EQ(got, "C:\\A.TXT ;a\nC:\\C.TXT ;\x82\xA0\n");
    ASSERT_EQ(left_out.size(), 2u);
    EXPECT_EQ(left_out[0].Line, 2u);
    EXPECT_EQ(left_out[0].Character, "\xE2\x98\x83");
    EXPECT_EQ(left_out[1].Line, 4u);
    EXPECT_EQ(left_out[1].CodePoint, 0xE9u);
    EXPECT_EQ(left_out_message("/home/a/kob.def", left_out[0]),
              "/home/a/kob.def:2: '\xE2\x98\x83' (U+2603) has no CP932 form; the line is left out");
    EXPECT_EQ(left_out_message("k.def", LeftOutLine{7, "\xF0\x9F\x98\x80", 0x1F600}),
              "k.def:7: '\xF0\x9F\x98\x80' (U+1F600) has no CP932 form; the line is left out");
}

}  // namespace
