/*
 * Checks the escaping of terminal controls, feeding literal bytes through shown_text() and
 * shown_cp932_text() and comparing whole results, so that a character wrongly escaped fails a case
 * just as a control let through does.
 */
#include "kob-host/records/shown_text.h"

#include "gtest/gtest.h"

namespace {

TEST(ShownText, EscapesEveryControlThatCouldDriveTheTerminal) {
    // C0 AF is an overlong '/': C0 can lead no sequence, so each byte is escaped by itself. E3
    // promises three bytes, so E3 83 at the end of the text is escaped the same way.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"C:\\a.txt \x1b[2J\x1b[31mRED\x07 ;x", "C:\\a.txt \\x1b[2J\\x1b[31mRED\\x07 ;x"},
        {"/nonexist\x1b]0;T\x07/x", "/nonexist\\x1b]0;T\\x07/x"},    // an OSC
        {"a\tb\nc\rd\x7f", "a\\x09b\\x0ac\\x0dd\\x7f"},
        {"csi\xC2\x9B" "2J", "csi\\u009b2J"},                         // U+009B, C1's CSI
        {"\xC2\x80\xC2\x9F\xC2\xA0", "\\u0080\\u009f\xC2\xA0"},       // C1's ends; U+00A0 is none
        {"evil\xE2\x80\xAEtxt.exe", "evil\\u202etxt.exe"},            // right-to-left override
        {"\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9",
         "\\u061c\\u200e\\u200f\\u202a\\u2066\\u2069"},
        {"\xE2\x80\x8D\xE2\x81\xA5", "\xE2\x80\x8D\xE2\x81\xA5"},     // U+200D, U+2065: left alone
        {"\xE6\x97\xA5\xE6\x9C\xAC\\\xE8\xA1\xA8.txt", "\xE6\x97\xA5\xE6\x9C\xAC\\\xE8\xA1\xA8.txt"},  // 日本\表
        {"bad\xFF\xC0\xAF", "bad\\xff\\xc0\\xaf"},                    // not UTF-8: each byte
        {"cut\xE3\x83", "cut\\xe3\\x83"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown_text(c.text), c.shown) << c.text;
}

TEST(ShownText, DecodesKobsCp932AndEscapesWhatDoesNotDecode) {
    // 95 5C is one character, 表, so its 5Ch is no backslash; the 5Ch after it is one.
    EXPECT_EQ(shown_cp932_text("C:\\\x95\\\\\x1b]0;x\x07\\\x80\xFF"), "C:\\\xE8\xA1\xA8\\\\x1b]0;x\\x07\\\\x80\\xff");
}

}  // namespace
