#include "protocol/cp932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The sizes of the characters a walk of text finds, in order.
std::vector<size_t> sizes(const std::string& text) {
    std::vector<size_t> out;
    for (Cp932Walk w(text.data(), text.size()); !w.done(); w.next()) out.push_back(w.Size);
    return out;
}

TEST(Cp932WalkTest, TakesALeadByteWithTheTrailByteAfterIt) {
    struct Case {
        std::string Text;
        std::vector<size_t> Sizes;
    };
    const Case cases[] = {
        {"", {}},
        {"C:\\X", {1, 1, 1, 1}},
        {"\x95\x5c", {2}},                   // 表: 5C is its second byte
        {"\x83R;", {2, 1}},                  // コ, then ';'
        {"\x83\x83R", {2, 1}},               // ャ, then an 'R' of its own
        {"\x81\x40\x9f\xfc\xe0\x40\xfc\x7e", {2, 2, 2, 2}},  // the ends of both ranges
        {"\xa0\xb1\xdf\x80\xfd", {1, 1, 1, 1, 1}},          // single bytes from 80h up
        // A lead byte that no trail byte follows stands alone, so the byte
        // after it keeps its meaning.
        {"\x82;", {1, 1}},
        {"\x82\x7f", {1, 1}},
        {"\x82\xfd", {1, 1}},
        {"\x82\x00"s, {1, 1}},
        {"\x82", {1}},
        {"\x82\x82\x82", {2, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Sizes, sizes(c.Text)) << c.Text;
    }
}

TEST(Cp932WalkTest, IsMatchesOnlyACharacterOfOneByte) {
    const std::string text = "\x95\x5c\\\x83R" "R";
    std::vector<bool> backslash;
    std::vector<bool> r;
    for (Cp932Walk w(text.data(), text.size()); !w.done(); w.next()) {
        backslash.push_back(w.is('\\'));
        r.push_back(w.is('R'));
    }
    EXPECT_EQ((std::vector<bool>{false, true, false, false}), backslash);
    EXPECT_EQ((std::vector<bool>{false, false, false, true}), r);
}

TEST(Cp932WalkTest, CutShortIsALeadByteAtTheEndOfTheWalk) {
    struct Case {
        std::string Text;
        size_t Length;
        bool CutShort;
    };
    const Case cases[] = {
        {"ab\x82", 3, true},
        {"ab\x82\xa0", 3, true},   // the walk ends between the two bytes
        {"ab\x82\xa0", 4, false},
        {"ab\x82;", 4, false},     // a lone lead byte inside the text
        {"abc", 3, false},
    };
    for (const Case& c : cases) {
        Cp932Walk w(c.Text.data(), c.Length);
        bool last = false;
        for (; !w.done(); w.next()) last = w.cut_short();
        EXPECT_EQ(c.CutShort, last) << c.Text << " " << c.Length;
    }
}

TEST(Cp932WalkTest, AWalkToTheTerminatorEndsAtTheNul) {
    const char text[] = "\x95\x5c$";
    Cp932Walk w(text, kCp932ToTerminator);
    size_t characters = 0;
    for (; !w.is('\0'); w.next()) ++characters;
    EXPECT_EQ(2u, characters);
    EXPECT_EQ(3u, w.At);
}

}  // namespace
