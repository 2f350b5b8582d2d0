/*
 * Checks which hints the menu's hint line offers, the order in which they give way as the screen
 * narrows, and where the help box puts its descriptions, side by side or stacked. Widths are taken
 * with display_width on the decoded text, so the fixture sets a UTF-8 locale before each test and
 * puts "C" back after it. The hint tests use 200 columns for a line with nothing dropped and 1
 * column for the line cut down to the hints that never go.
 */
#include "kob-host/terminal/menu_help.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <algorithm>

#include "kob-host/terminal/display_text.h"
#include "kob_texts.h"

namespace {

class MenuHelpTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { setlocale(LC_CTYPE, "C"); }
};

bool holds(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

TEST_F(MenuHelpTest, TheDriveAndPreviewHintsAreOfferedOnlyWhereTheirKeysMeanSomething) {
    EXPECT_TRUE(menu_has_drives(" KOB 0.9   Drive[C] "));
    EXPECT_FALSE(menu_has_drives(" KOB 0.9   AllSel "));
    const struct {
        HintKeys Keys;
        bool Drive, Preview;
    } cases[] = {
        {{.Drives = true, .Preview = true}, true, true},
        {{.Drives = true, .Preview = false}, true, false},
        {{.Drives = false, .Preview = true}, false, true},
        {{.Drives = false, .Preview = false}, false, false},
    };
    for (const auto& c : cases) {
        // At 200 columns nothing is dropped for want of room, so a missing hint can only come from
        // c.Keys.
        std::string line = menu_hint_line(c.Keys, 200);
        EXPECT_EQ(holds(line, kTextTermHintDrive), c.Drive) << line;
        EXPECT_EQ(holds(line, kTextTermHintPreview), c.Preview) << line;
    }
}

TEST_F(MenuHelpTest, ANarrowScreenDropsTheMiddleHintsAndKeepsHelpAndQuit) {
    constexpr HintKeys kAll = {.Drives = true, .Preview = true};
    std::string wide = menu_hint_line(kAll, 200);
    int full = display_width(display_decode(wide));
    const char* every[] = {kTextTermHintMove, kTextTermHintMark,    kTextTermHintOpen, kTextTermHintDrive,
                           kTextTermHintFind, kTextTermHintPreview, kTextTermHintHelp, kTextTermHintQuit};
    for (const char* hint : every) EXPECT_TRUE(holds(wide, hint)) << hint;
    for (int columns = full; columns >= 1; --columns) {
        std::string line = menu_hint_line(kAll, columns);
        int width = display_width(display_decode(line));
        EXPECT_TRUE(holds(line, kTextTermHintHelp)) << columns;
        EXPECT_TRUE(holds(line, kTextTermHintQuit)) << columns;
        // The line at 1 column holds just the two kept hints; it alone may be wider than the
        // screen, since nothing more can be dropped from it.
        EXPECT_TRUE(width <= columns || line == menu_hint_line(kAll, 1)) << columns;
    }
    // The preview hint goes first, then the drive hint in the middle, before
    // the cursor keys at the start.
    std::string narrower = menu_hint_line(kAll, full - 1);
    EXPECT_FALSE(holds(narrower, kTextTermHintPreview));
    EXPECT_TRUE(holds(narrower, kTextTermHintDrive));
    // One column less than the present line needs forces the next drop, whatever the hints' texts
    // measure.
    std::string narrower_still = menu_hint_line(kAll, display_width(display_decode(narrower)) - 1);
    EXPECT_FALSE(holds(narrower_still, kTextTermHintDrive));
    EXPECT_TRUE(holds(narrower_still, kTextTermHintMove));
    std::string two = menu_hint_line(kAll, 1);
    EXPECT_EQ(two, std::string(" ") + kTextTermHintHelp + kTextTermHintGap + kTextTermHintQuit + " ");
}

TEST_F(MenuHelpTest, TheHelpLinesUpEveryDescription) {
    std::vector<std::string> lines = menu_help_lines();
    ASSERT_GT(lines.size(), 10u);
    // The description column starts where it does on the first line.
    const std::string first = lines[0];
    size_t at = first.find("move the cursor");
    ASSERT_NE(at, std::string::npos);
    int column = display_width(display_decode(first.substr(0, at)));
    int keyed = 0;
    for (const std::string& line : lines) {
        if (line.find("  ") == std::string::npos) continue;  // a heading or a blank line
        // The padding ends where the description starts, so the last pair of blanks plus 2 is that
        // start: for "ab", four blanks and "text", rfind gives 4 and the description is at 6. This
        // holds only while no description has two blanks in a row.
        size_t gap = line.rfind("  ");
        int where = display_width(display_decode(line.substr(0, gap + 2)));
        EXPECT_EQ(where, column) << line;
        ++keyed;
    }
    // Without this count the test would pass even if the loop skipped every line.
    EXPECT_GT(keyed, 10);
    EXPECT_EQ(menu_help_column(), column);
}

TEST_F(MenuHelpTest, StackedHelpPutsEachDescriptionUnderItsKeys) {
    std::vector<std::string> side = menu_help_lines(), stacked = menu_help_lines(true);
    ASSERT_GT(stacked.size(), side.size());
    // The first line of the side-by-side help becomes two here: its keys at 0, its description at
    // 1 behind kHelpStackedIndent blanks.
    EXPECT_EQ(stacked[1], "  move the cursor");
    EXPECT_EQ(stacked[0].find("move"), std::string::npos);
    for (const char* text : {"and move down", "Esc drops a standing filter first", "scroll it"}) {
        EXPECT_TRUE(std::any_of(stacked.begin(), stacked.end(),
                                [&](const std::string& l) { return l.starts_with("  ") && l.find(text) != std::string::npos; }))
            << text;
    }
}

}  // namespace
