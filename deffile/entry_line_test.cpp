#include "deffile/entry_line.h"

#include <gtest/gtest.h>

#include <string>

#include "base/run_state.h"

namespace {

TEST(EntryLineTest, FirstByteDecidesTheKind) {
    struct Case {
        std::string Line;
        int16_t Entry;
    };
    const Case cases[] = {
        {"C:\\X.TXT\r\n", 1},
        {"c:\\x.txt", 1},
        {"Z", 1},
        {"a", 1},
        {"@DispMode Merge", 0},
        {";remark", 0},
        {" C:\\X", 0},
        {"\tC:\\X", 0},
        {"1:\\X", 0},
        {"\r\n", 0},
        {"\n", 0},
        {"", 0},
        {"\x1a", 0},
        {"\x82\xa0", 0},
        {"[", 0},
        {"`", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Entry, is_entry_line(c.Line.c_str())) << c.Line;
    }
}

TEST(EntryLineTest, TokenLengthStopsAtBlankTabSemicolonCr) {
    struct Case {
        std::string Text;
        uint16_t Length;
    };
    const Case cases[] = {
        {"C:\\DOC\\MEMO.TXT R;memo", 15},
        {"C:\\BAR;note", 6},
        {"C:\\X\tR;x", 4},
        {"C:\\X\r\n", 4},
        {"C:\\X\n", 5},  // an LF is part of the token
        {"C:\\X", 4},
        {"", 0},
        {";", 0},
        {std::string("C:\\A\0B", 6), 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Length, token_length(c.Text.c_str())) << c.Text;
    }
}

TEST(EntryLineTest, CommentAndOpenMode) {
    struct Case {
        std::string Line;
        int16_t Mode;
        std::string Comment;
    };
    const Case cases[] = {
        {"C:\\DOC\\MEMO.TXT R;memo\r\n", kOpenReadOnly, "memo"},
        {"C:\\DOC\\MEMO.TXT ;memo\r\n", kOpenNormal, "memo"},
        {"C:\\DOC\\MEMO.TXT R ;memo\r\n", kOpenNormal, "memo"},
        {"a:\\LOG\\$y$m$d.LOG\r\n", kOpenNormal, ""},
        {"C:\\SRC\\ ; a;b\r\n", kOpenNormal, " a;b"},
        {"C:\\BAR;note", kOpenReadOnly, "note"},
        {"C:\\X r;lower", kOpenNormal, "lower"},
        {"C:\\X R;memo\n", kOpenReadOnly, "memo"},
        {"C:\\X R\r;late", kOpenNormal, ""},  // no ';' before the CR
        {"C:\\X R\n;late", kOpenNormal, ""},
        {"C:\\X \x83R;kanji", kOpenReadOnly, "kanji"},  // second byte 52h
        {"C:\\X R;", kOpenReadOnly, ""},
        {std::string("C:\\X R;ab\0cd", 12), kOpenReadOnly, "ab"},
    };
    for (const Case& c : cases) {
        int16_t slot = -1;
        const char* comment =
            entry_comment(c.Line.c_str(), static_cast<uint16_t>(c.Line.size()), &slot);
        EXPECT_EQ(c.Mode, slot) << c.Line;
        EXPECT_EQ(c.Comment, comment) << c.Line;
        EXPECT_EQ(RunState.CommentText, comment) << c.Line;
    }
}

TEST(EntryLineTest, CommentLooksAtCountBytesOnly) {
    const char line[] = "C:\\X R;memo";
    int16_t slot = -1;
    EXPECT_STREQ("", entry_comment(line, 6, &slot));
    EXPECT_EQ(kOpenNormal, slot);
    EXPECT_STREQ("me", entry_comment(line, 9, &slot));
    EXPECT_EQ(kOpenReadOnly, slot);
}

TEST(EntryLineTest, NextCallClearsTheLastComment) {
    int16_t slot = 0;
    entry_comment("C:\\X R;a long comment", 21, &slot);
    EXPECT_STREQ("", entry_comment("C:\\Y", 4, &slot));
    EXPECT_EQ(kOpenNormal, slot);
}

TEST(EntryLineTest, LongCommentIsCutToFit) {
    std::string comment(200, 'c');
    std::string line = "C:\\X R;" + comment;
    int16_t slot = 0;
    const char* got = entry_comment(line.c_str(), static_cast<uint16_t>(line.size()), &slot);
    EXPECT_EQ(comment.substr(0, kCommentTextSize - 1), got);
    EXPECT_EQ(kOpenReadOnly, slot);
}

}  // namespace
