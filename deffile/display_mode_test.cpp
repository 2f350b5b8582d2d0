/*
 * Runs parse_word over a table of texts and compares each word it writes, covering blanks, quotes,
 * ending bytes and the cut to size.
 */
#include "deffile/display_mode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ParseWordTest, ReadsTheFirstWord) {
    struct Case {
        std::string Text;
        std::string Word;
    };
    // Quotes protect blanks but not ';' or ':', so a quoted Me;rge still gives Me.
    const Case cases[] = {
        {" Merge", "Merge"},
        {"\t \tMerge rest", "Merge"},
        {"Merge\tX", "Merge"},
        {"\"Merge All\" x", "Merge All"},
        {"\" Merge\"", " Merge"},
        {"\"Me;rge\"", "Me"},
        {"\"Me:rge\"", "Me"},
        {"Me\"rge", "Merge"},
        {"Merge\r\n", "Merge"},
        {"Merge\nX", "Merge"},
        {"", ""},
        {"   ", ""},
        {"\"\"", ""},
        {":Merge", ""},
        {"\x83\x7d\x81\x5b\x83\x57", "\x83\x7d\x81\x5b\x83\x57"},
        {"0123456789abcdefXYZ", "0123456789abcde"},  // cut to 15 bytes
    };
    for (const Case& c : cases) {
        char field[kValueWordSize];
        // The 'z' fill makes a missing terminator show as extra text in the comparison.
        memset(field, 'z', sizeof field);
        parse_word(field, c.Text.c_str());
        EXPECT_EQ(c.Word, field) << c.Text;
    }
}

}  // namespace
