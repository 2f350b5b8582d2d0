#include "kob-host/terminal/menu_model.h"

#include <curses.h>

#include <algorithm>

namespace {

// Control keys by their letter.
constexpr int ctrl(char letter) { return letter & 0x1F; }

constexpr int kEscapeKey = 0x1B;

// One key and what it does.
struct MenuKey {
    int Key;
    MenuAction Action;
};

// Every key the menu knows. The status line names the main ones.
constexpr MenuKey kMenuKeys[] = {
    {.Key = KEY_UP, .Action = MenuAction::Up},
    {.Key = ctrl('P'), .Action = MenuAction::Up},
    {.Key = 'k', .Action = MenuAction::Up},
    {.Key = KEY_DOWN, .Action = MenuAction::Down},
    {.Key = ctrl('N'), .Action = MenuAction::Down},
    {.Key = 'j', .Action = MenuAction::Down},
    {.Key = KEY_PPAGE, .Action = MenuAction::PageUp},
    {.Key = KEY_NPAGE, .Action = MenuAction::PageDown},
    {.Key = KEY_HOME, .Action = MenuAction::Home},
    {.Key = KEY_END, .Action = MenuAction::End},
    {.Key = ' ', .Action = MenuAction::Toggle},
    {.Key = '\t', .Action = MenuAction::Toggle},
    {.Key = '\n', .Action = MenuAction::Choose},
    {.Key = '\r', .Action = MenuAction::Choose},
    {.Key = KEY_ENTER, .Action = MenuAction::Choose},
    {.Key = KEY_LEFT, .Action = MenuAction::PreviousDrive},
    {.Key = KEY_RIGHT, .Action = MenuAction::NextDrive},
    {.Key = kEscapeKey, .Action = MenuAction::Leave},
    {.Key = 'q', .Action = MenuAction::Leave},
};

// Frame edges (2) and the status line below the frame (1).
constexpr int kFrameRows = 3;
// Left edge, blank, blank after the number, blank before the right edge,
// right edge.
constexpr int kFrameColumns = 5;

constexpr MenuAnswer kNotDone = {.Done = false, .Result = 0, .Cursor = 0};

MenuAnswer answer(int16_t result, int cursor) {
    return {.Done = true, .Result = result, .Cursor = static_cast<int16_t>(cursor)};
}

int clamp_cursor(int cursor, int count) { return std::clamp(cursor, 1, std::max(count, 1)); }

// Scrolls the window the least that shows the cursor item.
void scroll_to_cursor(MenuModel* m) {
    if (m->Cursor < m->Top) m->Top = m->Cursor;
    if (m->Cursor >= m->Top + m->Rows) m->Top = m->Cursor - m->Rows + 1;
    m->Top = std::clamp(m->Top, 1, std::max(m->Count - m->Rows + 1, 1));
}

void move_to(MenuModel* m, int cursor) {
    m->Cursor = clamp_cursor(cursor, m->Count);
    scroll_to_cursor(m);
}

int decimal_digits(int n) {
    int digits = 1;
    for (; n >= 10; n /= 10) ++digits;
    return digits;
}

}  // namespace

MenuModel menu_start(int count, int cursor, int rows, uint16_t host_version) {
    MenuModel m = {.Count = count,
                   .Cursor = clamp_cursor(cursor, count),
                   .Top = 1,
                   .Rows = std::max(rows, 1),
                   .HostVersion = host_version};
    scroll_to_cursor(&m);
    return m;
}

void menu_set_rows(MenuModel* model, int rows) {
    model->Rows = std::max(rows, 1);
    scroll_to_cursor(model);
}

MenuAction menu_action_for_key(int key) {
    for (const MenuKey& k : kMenuKeys) {
        if (k.Key == key) return k.Action;
    }
    return MenuAction::None;
}

MenuAnswer menu_apply(MenuModel* m, MenuAction action) {
    switch (action) {
        case MenuAction::None: return kNotDone;
        case MenuAction::Up: move_to(m, m->Cursor - 1); return kNotDone;
        case MenuAction::Down: move_to(m, m->Cursor + 1); return kNotDone;
        case MenuAction::PageUp: move_to(m, m->Cursor - m->Rows); return kNotDone;
        case MenuAction::PageDown: move_to(m, m->Cursor + m->Rows); return kNotDone;
        case MenuAction::Home: move_to(m, 1); return kNotDone;
        case MenuAction::End: move_to(m, m->Count); return kNotDone;
        case MenuAction::Toggle: {
            bool from_zero = m->HostVersion < kTogglePositionVersion;
            return answer(kMenuToggled, from_zero ? m->Cursor - 1 : m->Cursor);
        }
        case MenuAction::Choose: return answer(kMenuChosen, m->Cursor);
        case MenuAction::PreviousDrive: return answer(kMenuDrive, kPreviousDrive);
        case MenuAction::NextDrive: return answer(kMenuDrive, kNextDrive);
        case MenuAction::Leave: return answer(kMenuLeft, m->Cursor);
    }
    return kNotDone;
}

MenuAnswer menu_click(MenuModel* model, int row, bool double_click) {
    int item = model->Top + row;
    if (row < 0 || row >= model->Rows || item > model->Count) return kNotDone;
    move_to(model, item);
    return double_click ? menu_apply(model, MenuAction::Choose) : kNotDone;
}

int menu_marked_count(const std::vector<std::string>& items) {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const std::string& item) {
        return !item.empty() && item[0] == kMarkByte;
    }));
}

MenuLayout menu_layout(uint8_t record_width, const DisplayText& title,
                       const std::vector<DisplayText>& items, int screen_rows, int screen_cols) {
    MenuLayout l = {};
    int count = static_cast<int>(items.size());
    l.NumberWidth = decimal_digits(std::max(count, 1));
    int wanted = std::max<int>(record_width, display_width(title));
    for (const DisplayText& item : items) wanted = std::max(wanted, display_width(item));
    int room = screen_cols - kFrameColumns - l.NumberWidth;
    l.TextWidth = std::max(std::min(wanted, room), 1);
    l.Rows = std::max(std::min(std::max(count, 1), screen_rows - kFrameRows), 1);
    l.Width = l.TextWidth + l.NumberWidth + kFrameColumns;
    l.Height = l.Rows + 2;
    l.StatusRow = std::max(screen_rows - 1, 0);
    l.Left = std::max((screen_cols - l.Width) / 2, 0);
    l.Top = std::max((screen_rows - 1 - l.Height) / 2, 0);
    return l;
}
