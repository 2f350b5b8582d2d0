// The screen split between the menu and the preview pane.
//
// The pane stands beside the menu on a wide screen and under it on a tall
// one. The menu keeps the room its frame wants, up to a share of the
// screen, and the pane takes the rest; the status line stays on the
// screen's last row below both. Without the pane the menu has the whole
// screen. These are pure functions of the sizes, so that the view only
// draws what they decide.

#ifndef KOB_KOB_HOST_TERMINAL_SCREEN_SPLIT_H_
#define KOB_KOB_HOST_TERMINAL_SCREEN_SPLIT_H_

#include <optional>

// The pane shows by default on a screen this wide or wider, and stands
// beside the menu there: 80 columns of a menu item's path and comment and
// 40 of a pane still fit.
inline constexpr int kPaneShownColumns = 120;

// Below kPaneShownColumns the pane goes under the menu when the screen has
// this many rows: a menu of a few items and a pane of a few lines, each in
// its frame, and the status line. A shorter screen keeps it beside.
inline constexpr int kPaneUnderRows = 16;

// The smallest pane worth drawing: its frame and one cell of text.
inline constexpr int kPaneMinRows = 3;
inline constexpr int kPaneMinColumns = 3;

// A rectangle of the screen: rows and columns from 0.
struct ScreenArea {
    int Top = 0;
    int Left = 0;
    int Rows = 0;
    int Columns = 0;
};

// Where the menu and the pane stand.
struct ScreenSplit {
    ScreenArea Menu;  // the menu's frame lies here, at the screen's top left
    ScreenArea Pane;  // the pane's frame; no rows when there is no pane
};

// Splits a screen of rows x columns for a menu whose frame would be
// menu_width x menu_height on the whole screen. With pane_shown, the pane
// stands beside the menu when columns >= kPaneShownColumns or rows <
// kPaneUnderRows: the menu keeps its width, up to three fifths of the
// columns; else under it: the menu keeps its height, up to half the rows
// above the status line. The pane is left out when it would be smaller
// than kPaneMinRows x kPaneMinColumns. The status line's row (the last)
// belongs to neither.
ScreenSplit screen_split(int rows, int columns, int menu_width, int menu_height, bool pane_shown);

// True when the pane shows on a screen columns wide: as chosen (--preview,
// --no-preview, or the p key since), else when it is kPaneShownColumns wide
// or wider.
bool pane_shown(int columns, std::optional<bool> chosen);

#endif  // KOB_KOB_HOST_TERMINAL_SCREEN_SPLIT_H_
