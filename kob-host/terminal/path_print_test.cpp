/*
 * Pins down how paths are printed, using two tables of inputs and exact expected bytes: one for
 * escaping a single path, one for joining a list. The tables meet in one case, since only lines
 * going to a terminal are escaped; the other three combinations keep each path's bytes.
 */
#include "kob-host/terminal/path_print.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(PathPrintTest, ControlCharactersAreEscapedForATerminal) {
    const struct {
        std::string Path;
        // Bytes without a short escape take three octal digits, so a digit that follows stays
        // separate: 0x9b and then "2J" gives \2332J.
        std::string Shown;
    } cases[] = {
        {"/w/plain.txt", "/w/plain.txt"},
        {"/w/my file.txt", "/w/my file.txt"},
        {"/w/日本語.TXT", "/w/日本語.TXT"},
        {"/w/a\nb", "/w/a\\nb"},
        {"/w/\t\r\a\b\v\f", "/w/\\t\\r\\a\\b\\v\\f"},
        {"/w/a\\b", "/w/a\\\\b"},
        // A name that would retitle the terminal (OSC 0) shows as text.
        {"/w/\033]0;owned\007.txt", "/w/\\033]0;owned\\a.txt"},
        {"/w/\x01\x1f\x7f", "/w/\\001\\037\\177"},
        {"/w/\xc2\x9b" "2J", "/w/\\302\\2332J"},  // C1 CSI
        {"/w/\xc2\xa0", "/w/\xc2\xa0"},           // U+00A0 is not a control
        {"/w/\xff\xfe", "/w/\\377\\376"},         // not UTF-8
        {"/w/\xe6\x97", "/w/\\346\\227"},         // a character cut short
        {"/w/\xc0\xaf", "/w/\\300\\257"},         // an overlong '/'
        {"/w/\xed\xa0\x80", "/w/\\355\\240\\200"},  // a surrogate
        {"/w/a\0b"s, "/w/a\\000b"},
    };
    for (const auto& c : cases) EXPECT_EQ(print_escaped(c.Path), c.Shown) << c.Path;
}

TEST(PathPrintTest, EachFormAndDestination) {
    // The second path holds an ESC and a newline, so escaped and raw output differ.
    const std::vector<std::string> paths = {"/w/a.txt", "/w/b\033[2J\n.txt"};
    const struct {
        PrintForm Form;
        bool ToTerminal;
        // The NUL rows need the s suffix, as a plain literal would end at its first NUL.
        std::string Want;
    } cases[] = {
        {PrintForm::Lines, false, "/w/a.txt\n/w/b\033[2J\n.txt\n"},
        {PrintForm::Lines, true, "/w/a.txt\n/w/b\\033[2J\\n.txt\n"},
        {PrintForm::Nul, false, "/w/a.txt\0/w/b\033[2J\n.txt\0"s},
        {PrintForm::Nul, true, "/w/a.txt\0/w/b\033[2J\n.txt\0"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(print_paths(paths, c.Form, c.ToTerminal), c.Want)
            << static_cast<int>(c.Form) << " terminal " << c.ToTerminal;
    }
    // No paths give no output, not a lone terminator.
    EXPECT_EQ(print_paths({}, PrintForm::Lines, true), "");
}

}  // namespace
