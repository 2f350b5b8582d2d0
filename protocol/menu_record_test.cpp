/*
 * Checks walk_menu_record on byte strings held in memory, both complete records and records cut at
 * each stage. A table-driven test compares the walk's result and the strings passed to its
 * callback; a second test takes the count byte to its maximum. Both read through MenuRecordBytes,
 * so the NUL search runs through find_nul.
 */
#include "protocol/menu_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct WalkCase {
    const char* Name;
    std::string Bytes;  // what the reader can reach
    uint8_t Width, Count;
    // For a cut record this is the whole input size; otherwise bytes after the last counted NUL
    // are left out.
    uint32_t Length;
    bool Cut;
    std::vector<std::string> Strings;
};

TEST(WalkMenuRecord, FindsTheStringsAndTheLengthOrTheCut) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs; a plain literal would end at its first one. In the
    // first row, 2 header bytes plus "T", "ab" and "c" with their NULs (2 + 3 + 2) give 9, so "XY"
    // is not walked.
    const std::vector<WalkCase> cases = {
        {"bytes after the record", "\x09\x02T\0ab\0c\0XY\0"s, 9, 2, 9, false, {"T", "ab", "c"}},
        {"ends at its last NUL", "\x03\x01T\0ab\0"s, 3, 1, 7, false, {"T", "ab"}},
        {"count 0: the title alone", "\x01\x00T\0rest\0"s, 1, 0, 4, false, {"T"}},
        {"empty strings", "\x01\x02\0\0\0\0"s, 1, 2, 5, false, {"", "", ""}},
        {"nothing to read", ""s, 0, 0, 0, true, {}},
        {"the width alone", "\x07"s, 7, 0, 1, true, {}},
        {"the header alone", "\x07\x02"s, 7, 2, 2, true, {}},
        {"last string without its NUL", "\x07\x01T\0ab"s, 7, 1, 6, true, {"T", "ab"}},
        {"a string short of the count", "\x07\x03T\0ab\0"s, 7, 3, 7, true, {"T", "ab"}},
        {"the first string without its NUL", "\x07\x01Title"s, 7, 1, 7, true, {"Title"}},
    };
    for (const WalkCase& c : cases) {
        std::vector<std::string> strings;
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.Bytes.data());
        MenuRecordWalk walk = walk_menu_record(MenuRecordBytes{bytes}, static_cast<uint32_t>(c.Bytes.size()),
                                               [&](uint32_t start, uint32_t length) {
                                                   strings.emplace_back(c.Bytes.substr(start, length));
                                               });
        EXPECT_EQ(c.Width, walk.Width) << c.Name;
        EXPECT_EQ(c.Count, walk.Count) << c.Name;
        EXPECT_EQ(c.Length, walk.Length) << c.Name;
        EXPECT_EQ(c.Cut, walk.Cut) << c.Name;
        EXPECT_EQ(c.Strings, strings) << c.Name;
    }
}

// Count 255 means 256 strings, one more than a byte can hold, so a loop counter of 8 bits would
// wrap to 0 and pass none. With each string empty, the length is 2 + 256 = 258.
TEST(WalkMenuRecord, TakesAllTwoHundredFiftySixStringsOfTheLargestCount) {
    std::string bytes = std::string("\x01\xFF", 2) + std::string(256, '\0');
    int strings = 0;
    MenuRecordWalk walk = measure_menu_record(MenuRecordBytes{reinterpret_cast<const uint8_t*>(bytes.data())},
                                              static_cast<uint32_t>(bytes.size()));
    walk_menu_record(MenuRecordBytes{reinterpret_cast<const uint8_t*>(bytes.data())},
                     static_cast<uint32_t>(bytes.size()), [&](uint32_t, uint32_t) { ++strings; });
    EXPECT_EQ(258u, walk.Length);
    EXPECT_FALSE(walk.Cut);
    EXPECT_EQ(256, strings);
}

}  // namespace
