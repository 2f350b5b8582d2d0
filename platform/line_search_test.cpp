// The search for a wanted line, against its definition: the first byte that
// follows an LF (or starts the block at a line's start) and that the set
// takes. The same cases run for each implementation the build has.

#include "platform/line_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

constexpr PlatformLineStarts kDriveC = {.Bytes = {'@', 'C', 'c'}, .Letters = 0};
constexpr PlatformLineStarts kLetters = {.Bytes = {'@', '@', '@'}, .Letters = 1};

// The definition, a byte at a time: where the search must stop, or -1.
long expected_at(const std::string& bytes, bool line_start, const PlatformLineStarts& starts) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        bool starts_line = i == 0 ? line_start : bytes[i - 1] == '\n';
        if (starts_line && line_starts_take(&starts, bytes[i])) return static_cast<long>(i);
    }
    return -1;
}

// Where the search stops in a block of exactly these bytes (on the heap, so
// that a read past either end is a fault the sanitizers see), or -1.
long found_at(const std::string& bytes, bool line_start, const PlatformLineStarts& starts) {
    std::unique_ptr<char[]> block(new char[bytes.size() + 1]);
    char* from = block.get() + 1;  // the byte before the block is never the block's
    block[0] = '\n';
    bytes.copy(from, bytes.size());
    const char* found = line_search_find(from, from + bytes.size(), line_start, &starts);
    return found != nullptr ? static_cast<long>(found - from) : -1;
}

TEST(LineSearch, StopsAtTheFirstWantedLine) {
    struct Case {
        std::string Bytes;
        bool LineStart;
        long At;
    };
    const std::string remarks = ";x\r\n; a remark about C:\\X\r\n";
    const Case cases[] = {
        {"", true, -1},
        {"C:\\X\r\n", true, 0},
        {"C:\\X\r\n", false, -1},                      // the rest of a line
        {"xC\nD:\\Y\r\nc:\\Z\r\n", true, 9},          // a C inside a line is no line's start
        {remarks + "@DispMode Merge\r\n", true, static_cast<long>(remarks.size())},
        {"\n\n\nD\nC", false, 5},
        {"x\n", true, -1},                             // the next line begins in the next block
        {"\r\nC", false, 2},
        {std::string(63, 'x') + "\nC", false, 64},     // at the first byte of a step
        {std::string(64, 'x') + "\nC", false, 65},
        {std::string(200, ';') + "\n" + std::string(15, 'y') + "\nc", false, 217},
    };
    for (const Case& c : cases) EXPECT_EQ(c.At, found_at(c.Bytes, c.LineStart, kDriveC)) << c.Bytes;
}

TEST(LineSearch, TakesTheWantedBytesAndNothingElse) {
    // Each byte value as a line's first byte, at each place of a step, for
    // sets whose vector tests take more bytes than they want: the masked
    // compare ('@', 'C', 'c' take 'A', 'B', 'a', 'b', '`' too), the folded
    // one and the letters' range (which takes '`').
    const PlatformLineStarts sets[] = {kDriveC, kLetters,
                                       {.Bytes = {'@', 'Z', 'z'}, .Letters = 0},
                                       {.Bytes = {'C', 'C', 'C'}, .Letters = 0},
                                       {.Bytes = {';', '\x81', '\x81'}, .Letters = 1}};
    for (const PlatformLineStarts& s : sets) {
        for (int b = 0; b < 256; ++b) {
            bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
            char c = static_cast<char>(b);
            bool wanted = c == s.Bytes[0] || c == s.Bytes[1] || c == s.Bytes[2] || (s.Letters && letter);
            for (size_t at : {1, 15, 16, 17, 63, 64, 65, 100}) {
                std::string bytes(at + 80, '.');
                bytes[at - 1] = '\n';
                bytes[at] = c;
                // A wanted line after it: a byte taken wrongly stops the
                // search too early, one missed stops it too late.
                bytes += '\n';
                bytes += s.Bytes[0];
                long expected = wanted ? static_cast<long>(at) : static_cast<long>(bytes.size() - 1);
                EXPECT_EQ(expected, found_at(bytes, false, s)) << "byte " << b << " at " << at;
            }
        }
    }
}

TEST(LineSearch, RandomBlocksAgreeWithTheDefinition) {
    std::mt19937 rng(7);
    // With the bytes that differ from a wanted one only in the case bit.
    const char alphabet[] = "\n\n\n@`CcDdxz;\r\x82\xa0\xc3\xe3 *";
    const PlatformLineStarts sets[] = {kDriveC,
                                       kLetters,
                                       {.Bytes = {'@', '@', '@'}, .Letters = 0},
                                       {.Bytes = {'C', 'C', 'C'}, .Letters = 0},
                                       {.Bytes = {'c', ';', '\xa0'}, .Letters = 1},
                                       {.Bytes = {'Z', 'z', 'z'}, .Letters = 0}};
    for (int n = 0; n < 20000; ++n) {
        std::string bytes(rng() % 300, ' ');
        for (char& b : bytes) b = alphabet[rng() % (sizeof alphabet - 1)];
        bool line_start = rng() % 2 == 0;
        for (const PlatformLineStarts& s : sets) {
            ASSERT_EQ(expected_at(bytes, line_start, s), found_at(bytes, line_start, s)) << n;
        }
    }
}

}  // namespace
