/*
 * Runs quoted_word over a table of words below, at and beyond the length limit, and of words with
 * control bytes.
 */
#include "kob-host/records/quoted_word.h"

#include "gtest/gtest.h"

namespace {

TEST(QuotedWord, CutsALongWordAtACharacterAndShowsControlCharacters) {
    const std::string forty(kQuotedPrefixBytes, 'a');
    // The words are std::string rather than char pointers, so that the case of three NUL bytes
    // keeps its length.
    const struct {
        std::string word;
        std::string want;
    } cases[] = {
        {"", "''"},
        {"menu", "'menu'"},
        {forty, "'" + forty + "'"},
        {forty + "b", "'" + forty + "...'"},
        // A two-byte character across the cut goes whole or not at all.
        {std::string(kQuotedPrefixBytes - 1, 'a') + "\xc3\xa9",
         "'" + std::string(kQuotedPrefixBytes - 1, 'a') + "...'"},
        {"\x1b]0;title\x07\x7f", "'\\x1b]0;title\\x07\\x7f'"},
        {std::string(3, '\0'), "'\\x00\\x00\\x00'"},
    };
    for (const auto& c : cases) EXPECT_EQ(quoted_word(c.word), c.want) << c.word;
}

}  // namespace
