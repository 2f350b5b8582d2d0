// The menu model: one showing of a KOB menu, without the screen.
//
// The terminal host keeps, for the menu it shows, which item is under the
// cursor and which items the window shows, and turns each key into either a
// cursor move or the answer that goes back to KOB (result and cursor value).
// Every key goes through the table both hosts share, kMenuKeys in
// protocol/menu_keys.h, and every answer through its menu_action_reply. A filter
// may hide items: the window then shows the lines the filter lets through,
// but the cursor, the numbers shown and every answer are those of the real
// items, so KOB never sees a filtered position. The layout
// (how wide and tall the framed list is and where it stands) is computed here
// too, from the record and the screen size, so that the curses view only
// draws what these functions decide.

#ifndef KOB_KOB_HOST_TERMINAL_MENU_MODEL_H_
#define KOB_KOB_HOST_TERMINAL_MENU_MODEL_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kob-host/terminal/display_text.h"
#include "kob-host/terminal/key_decoder.h"
#include "kob-host/terminal/menu_columns.h"
#include "protocol/host_protocol.h"
#include "protocol/menu_keys.h"

// The state of one showing of the menu.
struct MenuModel {
    int Count;               // items in the record (0 is allowed: nothing to move)
    int Cursor;              // the item under the cursor, from 1 (1 when Count is 0)
    int Top;                 // the first line the window shows, from 1
    int Rows;                // how many lines the window shows at once, at least 1
    uint16_t HostVersion;    // decides what a toggle answers
    std::vector<int> Lines;  // the items shown, in order: all, or those the filter lets through
    std::string Filter;      // the filter's text (CP932); empty for none
    bool Finding;            // the filter line is open: keys go to it
    int LastDigit;           // the digit typed last, or -1
    int64_t LastDigitMs;     // when it was typed
};

// What a key or click left: the reply for KOB, or none while the menu goes
// on.
using MenuAnswer = std::optional<MenuReply>;

// Starts a showing: the cursor at position cursor clamped to 1..count (KOB
// stores one past the last item after toggling the last), scrolled into a
// window of rows items.
MenuModel menu_start(int count, int cursor, int rows, uint16_t host_version);

// The item shown on line (from 1), or 0 past the lines shown.
int menu_line_item(const MenuModel& model, int line);

// The number of lines shown.
int menu_line_count(const MenuModel& model);

// The window's row (from 0) that shows the cursor item, or -1 when no row
// does (the filter hides every item).
int menu_cursor_row(const MenuModel& model);

// Shows only the items (CP932, as the record holds them) that hold filter
// (CP932; empty shows all), and keeps the cursor on a shown item: the first
// at or after it, else the last before it.
void menu_set_filter(MenuModel* model, const std::vector<std::string>& items, std::string_view filter);

// A digit typed at now_ms jumps to the shown item with that number, or with
// the two-digit number it makes with a digit typed just before it.
void menu_digit(MenuModel* model, int digit, int64_t now_ms);

// A key while the filter line is open: text narrows the items, Backspace
// takes the last character back, Esc clears the filter and closes the line,
// Enter or an arrow closes it and leaves the narrowed items (↑ and ↓ move
// too). Returns false for a character CP932 cannot hold, which is left out.
bool menu_find_key(MenuModel* model, const std::vector<std::string>& items, const Key& key);

// Changes the window's height (after a resize) and scrolls so that the cursor
// item stays visible.
void menu_set_rows(MenuModel* model, int rows);

// Applies an action: moves the cursor and scrolls, or gives the answer
// (menu_action_reply), none for a toggle or a choice while the filter hides
// every item.
MenuAnswer menu_apply(MenuModel* model, MenuAction action);

// A mouse click on a row of the window (from 0): moves the cursor to the item
// shown on that line; a double click also chooses it. A row past the items does
// nothing.
MenuAnswer menu_click(MenuModel* model, int row, bool double_click);

// What a frame of the menu showed, as far as the next frame can differ from
// it: where the window stood and how tall it was, the filter and its line,
// and the window's row of the cursor.
struct MenuFrame {
    int Top;
    int Rows;
    int CursorRow;  // menu_cursor_row then
    std::string Filter;
    bool Finding;
};

// The frame the model shows now.
MenuFrame menu_frame(const MenuModel& model);

// True when the model shows what the frame before showed but for the cursor:
// the same window and filter, the filter line closed, and the cursor on a row
// then and now. Only the rows the cursor left and reached need drawing again.
bool menu_moves_cursor_only(const MenuFrame& before, const MenuModel& now);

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
    // How items too wide for TextWidth are cut (menu_columns.h); none while
    // every item fits whole.
    std::optional<ItemColumns> Columns;
};

// Lays out a menu: text at least the record's width, widened to the longest
// item (and the title) but no wider than the screen can hold; as many rows as
// items up to what the screen holds beside the frame and the status line.
// Always at least one row and one column of text, however small the screen.
MenuLayout menu_layout(uint8_t record_width, const DisplayText& title,
                       const std::vector<DisplayText>& items, int screen_rows, int screen_cols);

// The same given only the number of items and the width of the widest, as
// a menu that keeps them (menu_view.h) knows them without measuring again.
MenuLayout menu_layout(uint8_t record_width, const DisplayText& title, int item_count, int widest_item,
                       int screen_rows, int screen_cols);

#endif  // KOB_KOB_HOST_TERMINAL_MENU_MODEL_H_
