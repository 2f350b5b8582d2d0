// The menu model: one showing of a KOB menu, without the screen.
//
// The terminal host keeps, for the menu it shows, which item is under the
// cursor and which items the window shows, and turns each key into either a
// cursor move or the answer that goes back to KOB (result and cursor value).
// Every key goes through one table, kMenuKeys in menu_model.cpp. The layout
// (how wide and tall the framed list is and where it stands) is computed here
// too, from the record and the screen size, so that the curses view only
// draws what these functions decide.

#ifndef KOB_KOB_HOST_TERMINAL_MENU_MODEL_H_
#define KOB_KOB_HOST_TERMINAL_MENU_MODEL_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "kob-host/terminal/display_text.h"

// The first host version (100 x major + minor) whose toggle answers the
// item's position from 1; older hosts answered its index from 0.
inline constexpr uint16_t kTogglePositionVersion = 135;

// The drive step values of result 1.
inline constexpr int16_t kPreviousDrive = 1;
inline constexpr int16_t kNextDrive = 2;

// The results the menu answers with.
inline constexpr int16_t kMenuChosen = 0;
inline constexpr int16_t kMenuDrive = 1;
inline constexpr int16_t kMenuToggled = 2;
inline constexpr int16_t kMenuLeft = -1;

// The byte an item starts with when KOB shows it marked.
inline constexpr char kMarkByte = '*';

// What a key does in the menu.
enum class MenuAction : uint8_t {
    None,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Toggle,
    Choose,
    PreviousDrive,
    NextDrive,
    Leave,
};

// The state of one showing of the menu.
struct MenuModel {
    int Count;             // items in the record (0 is allowed: nothing to move)
    int Cursor;            // the item under the cursor, from 1 (1 when Count is 0)
    int Top;               // the first item the window shows, from 1
    int Rows;              // how many items the window shows at once, at least 1
    uint16_t HostVersion;  // decides what a toggle answers
};

// What a key or click left: Done with the answer for KOB, or not done.
struct MenuAnswer {
    bool Done;
    int16_t Result;  // CX: one of the kMenu* results
    int16_t Cursor;  // BX: position, index or drive step, by result
};

// Starts a showing: the cursor at position cursor clamped to 1..count (KOB
// stores one past the last item after toggling the last), scrolled into a
// window of rows items.
MenuModel menu_start(int count, int cursor, int rows, uint16_t host_version);

// Changes the window's height (after a resize) and scrolls so that the cursor
// item stays visible.
void menu_set_rows(MenuModel* model, int rows);

// The action bound to a curses key code (characters are their own codes);
// MenuAction::None for a key the menu ignores.
MenuAction menu_action_for_key(int key);

// Applies an action: moves the cursor and scrolls, or gives the answer.
MenuAnswer menu_apply(MenuModel* model, MenuAction action);

// A mouse click on a row of the window (from 0): moves the cursor to the item
// shown there; a double click also chooses it. A row past the items does
// nothing.
MenuAnswer menu_click(MenuModel* model, int row, bool double_click);

// How many items show KOB's mark as their first byte.
int menu_marked_count(const std::vector<std::string>& items);

// Where the framed list stands on the screen and how it is divided.
struct MenuLayout {
    int Left;          // screen column of the frame's left edge
    int Top;           // screen row of the frame's top edge
    int Width;         // the frame's width, edges included
    int Height;        // the frame's height, edges included
    int NumberWidth;   // columns of the item numbers
    int TextWidth;     // columns of an item's text
    int Rows;          // items shown at once
    int StatusRow;     // screen row of the status line
};

// Lays out a menu: text at least the record's width, widened to the longest
// item (and the title) but no wider than the screen can hold; as many rows as
// items up to what the screen holds beside the frame and the status line.
// Always at least one row and one column of text, however small the screen.
MenuLayout menu_layout(uint8_t record_width, const DisplayText& title,
                       const std::vector<DisplayText>& items, int screen_rows, int screen_cols);

#endif  // KOB_KOB_HOST_TERMINAL_MENU_MODEL_H_
