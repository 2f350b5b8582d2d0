/*
 * Works out the rectangles of the menu and the pane: screen_split lays the pane beside or under
 * the menu, then falls back to the menu alone when too little is left for the pane.
 */
#include "kob-host/terminal/screen_split.h"

#include <algorithm>

namespace {

// The status line under the menu and the pane.
constexpr int kStatusRows = 1;

// The most of the screen the menu keeps beside the pane (3/5 of the
// columns) and above it (1/2 of the rows).
constexpr int kBesideShareNumerator = 3;
constexpr int kBesideShareDenominator = 5;
constexpr int kUnderShareDenominator = 2;

ScreenSplit whole_screen(int rows, int columns) {
    return {.Menu = {.Top = 0, .Left = 0, .Rows = std::max(rows - kStatusRows, 0), .Columns = columns}, .Pane = {}};
}

ScreenSplit beside(int rows, int columns, int menu_width) {
    int body = rows - kStatusRows;
    // Multiplies first, as 3 / 5 alone is 0 in integers: 160 columns give 96, so a menu 150 wide
    // is cut to 96 and the pane gets 64.
    int menu = std::min(menu_width, columns * kBesideShareNumerator / kBesideShareDenominator);
    return {.Menu = {.Top = 0, .Left = 0, .Rows = body, .Columns = menu},
            .Pane = {.Top = 0, .Left = menu, .Rows = body, .Columns = columns - menu}};
}

ScreenSplit under(int rows, int columns, int menu_height) {
    int body = rows - kStatusRows;
    // The half rounds down: 24 rows leave a body of 23, so the menu gets at most 11 and the pane
    // at least 12.
    int menu = std::min(menu_height, body / kUnderShareDenominator);
    return {.Menu = {.Top = 0, .Left = 0, .Rows = menu, .Columns = columns},
            .Pane = {.Top = menu, .Left = 0, .Rows = body - menu, .Columns = columns}};
}

}  // namespace

ScreenSplit screen_split(int rows, int columns, int menu_width, int menu_height, bool pane_shown) {
    if (!pane_shown) return whole_screen(rows, columns);
    bool side = columns >= kPaneShownColumns || rows < kPaneUnderRows;
    ScreenSplit split = side ? beside(rows, columns, menu_width) : under(rows, columns, menu_height);
    // Also catches a screen of no rows, whose body is -1; whole_screen raises that to 0.
    if (split.Pane.Rows < kPaneMinRows || split.Pane.Columns < kPaneMinColumns) return whole_screen(rows, columns);
    return split;
}

bool pane_shown(int columns, std::optional<bool> chosen) { return chosen.value_or(columns >= kPaneShownColumns); }
