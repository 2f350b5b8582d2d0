#include "kob-host/terminal/screen_split.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string area(const ScreenArea& a) {
    return std::to_string(a.Top) + "," + std::to_string(a.Left) + " " + std::to_string(a.Rows) + "x" +
           std::to_string(a.Columns);
}

TEST(ScreenSplit, BesideOnAWideScreenUnderOnATallOneNoneTooSmall) {
    struct Case {
        int Rows, Columns, MenuWidth, MenuHeight;
        bool Shown;
        const char* Menu;
        const char* Pane;
    };
    const Case cases[] = {
        // Wide: the menu keeps its width, the pane takes the rest.
        {40, 160, 60, 10, true, "0,0 39x60", "0,60 39x100"},
        // A menu wider than three fifths gives way.
        {40, 160, 150, 10, true, "0,0 39x96", "0,96 39x64"},
        {40, 120, 60, 10, true, "0,0 39x60", "0,60 39x60"},
        // Tall but narrower than 120: under, the menu keeps at most half.
        {24, 80, 60, 12, true, "0,0 11x80", "11,0 12x80"},
        {24, 80, 60, 5, true, "0,0 5x80", "5,0 18x80"},
        {16, 119, 60, 30, true, "0,0 7x119", "7,0 8x119"},
        // Short and narrow: beside.
        {12, 60, 50, 8, true, "0,0 11x36", "0,36 11x24"},
        // Hidden, or too small to hold a pane: the menu has the screen.
        {24, 80, 60, 12, false, "0,0 23x80", "0,0 0x0"},
        {40, 160, 60, 10, false, "0,0 39x160", "0,0 0x0"},
        {3, 10, 8, 3, true, "0,0 2x10", "0,0 0x0"},
        {12, 4, 4, 8, true, "0,0 11x4", "0,0 0x0"},
    };
    for (const Case& c : cases) {
        ScreenSplit split = screen_split(c.Rows, c.Columns, c.MenuWidth, c.MenuHeight, c.Shown);
        std::string name = std::to_string(c.Columns) + "x" + std::to_string(c.Rows) + " menu " +
                           std::to_string(c.MenuWidth) + "x" + std::to_string(c.MenuHeight);
        EXPECT_EQ(area(split.Menu), c.Menu) << name;
        EXPECT_EQ(area(split.Pane), c.Pane) << name;
    }
}

TEST(ScreenSplit, ShownFromOneHundredTwentyColumnsUnlessChosen) {
    struct Case {
        int Columns;
        std::optional<bool> Chosen;
        bool Shown;
    };
    const Case cases[] = {
        {119, std::nullopt, false}, {120, std::nullopt, true}, {200, false, false}, {80, true, true},
    };
    for (const Case& c : cases) EXPECT_EQ(pane_shown(c.Columns, c.Chosen), c.Shown) << c.Columns;
}

}  // namespace
