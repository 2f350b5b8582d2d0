#include "deffile/entry_line.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/entry_comment.h"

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
        {"C:\\X\n", 4},  // a bare LF ends the token as CR does
        {"C:\\\x95\x5c;x", 5},  // 表: its second byte is '\\'
        {"C:\\\x83\x3b;x", 4},   // a lead byte before ';' leaves it standing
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
        {"C:\\W\x83R;x", kOpenNormal, "x"},           // コ: its second byte is 'R'
        {"C:\\X \x83R;kanji", kOpenNormal, "kanji"},
        {"C:\\X \x83\x83R;kanji", kOpenReadOnly, "kanji"},  // ャ, then an 'R' of its own
        {"C:\\X\x83;a", kOpenNormal, "a"},            // a lead byte without its pair
        {"C:\\X R;", kOpenReadOnly, ""},
        {std::string("C:\\X R;ab\0cd", 12), kOpenReadOnly, "ab"},
    };
    for (const Case& c : cases) {
        int16_t slot = -1;
        const char* comment =
            entry_comment(c.Line.c_str(), static_cast<uint16_t>(c.Line.size()), &slot);
        EXPECT_EQ(c.Mode, slot) << c.Line;
        EXPECT_EQ(c.Comment, comment) << c.Line;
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

// n copies of text.
std::string repeat(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

TEST(EntryLineTest, CommentIsCutAfterItsLastWholeCharacter) {
    const std::string kana = "\x82\xa0";  // あ
    struct Case {
        std::string Comment;
        std::string Kept;
    };
    const Case cases[] = {
        // The 127th byte would be the first half of a character: it goes.
        {repeat(kana, 70), repeat(kana, 63)},
        {repeat(kana, 63) + "\x82\xa2zz", repeat(kana, 63)},
        // Appended, not "c" + ...: GCC 12's -Wrestrict misjudges that.
        {std::string("c").append(repeat(kana, 70)), std::string("c").append(repeat(kana, 63))},
        // A lead byte whose second byte lies past the line goes as well.
        {"ab\x82", "ab"},
        {"ab\x82\r\n", "ab\x82"},  // the file's own lone lead byte stays
        // The longest comment that is kept whole, and one byte more.
        {std::string(kCommentTextSize - 1, 'c'), std::string(kCommentTextSize - 1, 'c')},
        {std::string(kCommentTextSize, 'c'), std::string(kCommentTextSize - 1, 'c')},
    };
    for (const Case& c : cases) {
        std::string line = "C:\\X ;" + c.Comment;
        int16_t slot = 0;
        EXPECT_EQ(c.Kept, entry_comment(line.c_str(), static_cast<uint16_t>(line.size()), &slot))
            << c.Comment;
    }
}

TEST(EntryLineTest, LongCommentIsCutToFit) {
    std::string comment(200, 'c');
    std::string line = "C:\\X R;" + comment;
    int16_t slot = 0;
    const char* got = entry_comment(line.c_str(), static_cast<uint16_t>(line.size()), &slot);
    EXPECT_EQ(comment.substr(0, kCommentTextSize - 1), got);
    EXPECT_EQ(kOpenReadOnly, slot);
}

// The menu looks for a record's comment past its path token, and for its end
// at the first CR or the LF that ends the record: on every record that
// holds_nul passes it must find what entry_comment finds in the whole line.
TEST(EntryLineTest, RecordCommentIsTheLinesComment) {
    const std::string bodies[] = {
        "C:\\DOC\\MEMO.TXT R;memo",
        "C:\\X ;memo",
        "C:\\X;",
        "C:\\X",
        "C:\\X R ;memo",
        "C:\\SRC\\ ; a;b",
        "C:\\X\t\t;tab",
        "C:\\X ,x;c,d",
        "C:\\X R\r;late",  // a CR before the ';'
        "C:\\X ;a\rb;c",   // a CR inside the comment
        std::string("C:\\X\r\0;x", 8),
        std::string("C:\\X ;a\r\0b", 10),
        "C:\\X \x83R;kanji",  // the 'R' is a second byte
        "C:\\X ;ab\x82",      // a lead byte at the end
        "C:\\X R;" + std::string(kCommentTextSize + 5, 'c'),
    };
    for (const std::string& body : bodies) {
        for (const char* end : {"", "\n", "\r\n", "\r"}) {
            std::string record = body + end;
            uint16_t length = static_cast<uint16_t>(record.size());
            if (holds_nul(record.data(), length)) continue;
            int16_t mode = -1;
            std::string expected = entry_comment(record.data(), length, &mode);
            EntryComment found;
            char text[kCommentTextSize];
            uint16_t token = token_length_within(record.data(), length);
            EXPECT_EQ(mode, find_record_comment(record.data(), length, token, text, &found)) << record;
            EXPECT_EQ(expected, std::string(found.Text, found.Length)) << record;
        }
    }
}

}  // namespace

// The token's end is found eight bytes at a time: every terminator at every
// place, beside bytes that look alike to the word search (control bytes,
// bytes above 7Fh), and counts that end before it, must agree with a plain
// look at each byte.
TEST(EntryLineTest, TokenLengthWithinFindsEveryEnd) {
    auto plain = [](const std::string& text, uint16_t count) {
        uint16_t n = 0;
        while (n < count && std::string(" \t;\r\n\0", 6).find(text[n]) == std::string::npos) ++n;
        return n;
    };
    const std::string fillers[] = {"C:\\DOC\\FILE001.TXT_LONGER_THAN_A_WORD", "\x01\x1f!\"#$%&'()*+,-./:<=>?@",
                                   "\x83\x81\x83\x82\x93\xfa\x96\x7b\x9f\xfc\xe0\x40\xfc\x7e"};
    for (const std::string& filler : fillers) {
        for (char end : std::string(" \t;\r\n\0", 6)) {
            for (size_t at = 0; at <= filler.size(); ++at) {
                std::string text = filler.substr(0, at) + end + "tail";
                for (uint16_t count : {static_cast<uint16_t>(text.size()), static_cast<uint16_t>(at),
                                       static_cast<uint16_t>(at / 2)}) {
                    EXPECT_EQ(plain(text, count), token_length_within(text.data(), count))
                        << "end " << int(end) << " at " << at << " of " << count;
                }
            }
        }
    }
}
