#include "kob-host/terminal/menu_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Items as KOB writes them: the mark, the path padded to 32 bytes, ':' and
// the comment.
std::string item(const std::string& path, const std::string& comment, char mark = ' ') {
    // A path of 32 bytes or more is left whole, so its ':' follows at once; the cases with long
    // paths depend on this.
    std::string padded = path.size() < 32 ? path + std::string(32 - path.size(), ' ') : path;
    return mark + padded + ":" + comment;
}

TEST(MenuFilterTest, SplitsAnItemIntoPathAndComment) {
    const struct {
        std::string Item;
        std::string Path, Comment;
    } cases[] = {
        {item("C:\\DOC\\MEMO.TXT", "memo"), "C:\\DOC\\MEMO.TXT", "memo"},
        {item("C:\\A.TXT", "a: b c", '*'), "C:\\A.TXT", "a: b c"},
        {item("C:\\A.TXT", ""), "C:\\A.TXT", ""},
        {item("C:\\" + std::string(40, 'X'), "long: path"), "C:\\" + std::string(40, 'X'), "long: path"},
        {item("C:\\" + std::string(29, 'X'), "exactly 32"), "C:\\" + std::string(29, 'X'), "exactly 32"},
        // Double-byte characters (表 ends in 5Ch) past the column's end.
        {item("C:\\" + std::string(29, 'X') + "\x95\x5C\x93\xFA.TXT", "kanji"),
         "C:\\" + std::string(29, 'X') + "\x95\x5C\x93\xFA.TXT", "kanji"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        ItemFields f = item_fields(c.Item);
        EXPECT_EQ(f.Path, c.Path) << c.Item;
        EXPECT_EQ(f.Comment, c.Comment) << c.Item;
    }
}

TEST(MenuFilterTest, MatchesThePathOrTheCommentAsciiCaseFolded) {
    // 日本語メモ, ソース and 表 (whose second byte is '\') in CP932.
    const std::string japanese = "\x93\xfa\x96\x7b\x8c\xea\x83\x81\x83\x82";
    // The first character's second byte is 0x5C, the code of '\', so the search must step over it
    // as half of a pair.
    const std::string source = "\x83\x5c\x81\x5b\x83\x58";
    const struct {
        std::string Item, Needle;
        bool Match;
    } cases[] = {
        {item("C:\\DOC\\MEMO.TXT", "memo"), "memo.txt", true},
        {item("C:\\DOC\\MEMO.TXT", "memo"), "DOC", true},
        {item("C:\\DOC\\MEMO.TXT", "Shopping List"), "shopping l", true},
        {item("C:\\DOC\\MEMO.TXT", "memo"), "", true},
        {item("C:\\DOC\\MEMO.TXT", "memo"), "log", false},
        {item("C:\\A.TXT", "memo"), "TXT  ", false},           // never across the padding
        {item("C:\\A.TXT", "memo"), "TXT:", false},
        {item("C:\\A.TXT", japanese), japanese.substr(4, 4), true},  // 語メ
        {item("C:\\" + source + ".C", "c"), source, true},
        {item("C:\\1.TXT", "\x83\x7c"), "|", false},            // ポ's second byte is no '|'
        {item("C:\\1.TXT", "\x83\x41"), "a", false},            // ア's second byte is no 'A'
        {item("C:\\A.TXT", "\x83\x61"), "\x83\x41", false},     // second bytes a and A: a pair is never folded
        {item("C:\\A.TXT", "\xb1"), "\xb1", true},              // half-width katakana as written
    };
    for (const auto& c : cases) {
        EXPECT_EQ(item_matches(c.Item, c.Needle), c.Match) << c.Item << " / " << c.Needle;
    }
}

TEST(MenuFilterTest, AShownPathThatFillsTheColumnKeepsABlankBeforeItsComment) {
    // The lengths sit around the 32-byte column: p31 is 3 + 28 = 31 bytes and keeps one blank of
    // padding, p32 just fills the column, and p40 runs 8 bytes past it.
    const std::string p31 = "C:\\" + std::string(28, 'X'), p32 = p31 + "Y", p40 = p32 + "ZZZZZZZZ";
    const struct {
        std::string Item;
        std::string Shown;
    } cases[] = {
        {item(p31, "c"), item(p31, "c")},  // the padding already parts them
        {item(p32, "c"), " " + p32 + " :c"},
        {item(p40, "\x8d\xa1\x93\xfa", '*'), "*" + p40 + " :\x8d\xa1\x93\xfa"},  // 今日
        {item(p40, ""), " " + p40 + " :"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(item_shown(c.Item), c.Shown) << c.Item;
}

TEST(MenuFilterTest, TheLastCharacterIsTakenBackWhole) {
    EXPECT_EQ(last_char_length("ab"), 1u);
    EXPECT_EQ(last_char_length("a\x93\xfa"), 2u);
    // Judged by its last byte alone, this text would seem to end in a one-byte '\'.
    EXPECT_EQ(last_char_length("\x95\x5c"), 2u) << "a '\\' second byte";
    EXPECT_EQ(last_char_length(""), 0u);
}

}  // namespace
