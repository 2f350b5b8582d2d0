#include "kob-host/terminal/menu_view.h"

#include <algorithm>

#include "kob-host/records/language.h"
#include "kob-host/terminal/menu_filter.h"
#include "kob-host/terminal/menu_help.h"
#include "kob-host/terminal/terminal_box.h"
#include "kob-host/terminal/terminal_input.h"
#include "kob-host/terminal/terminal_screen.h"
#include "kob-host/terminal/text_format.h"
#include "kob_texts.h"

namespace {

// One row of the window: the item's number and text, in reverse video under
// the cursor and bold when marked.
void draw_item(const MenuScreen& s, const MenuLayout& l, const MenuModel& m, int row) {
    int item = menu_line_item(m, m.Top + row);
    int y = l.Top + 1 + row;
    attr_t attrs = item == m.Cursor ? A_REVERSE : A_NORMAL;
    if (s.Items[item - 1][0] == kMarked) attrs |= A_BOLD;
    wattrset(stdscr, attrs);
    mvwhline(stdscr, y, l.Left + 1, ' ', l.Width - 2);
    put_ascii(y, l.Left + 2, text_format("%*d", l.NumberWidth, item), l.NumberWidth);
    put_text(y, l.Left + 3 + l.NumberWidth, s.Shown[item - 1], l.TextWidth);
    wattrset(stdscr, A_NORMAL);
}

// The status line: the text on the left, and on the right a text that
// stays whole when a narrow screen cuts the left one.
void draw_status_line(int row, const std::string& left, const std::string& right) {
    DisplayText shown = display_decode(right);
    int right_width = std::min(display_width(shown), COLS);
    wattrset(stdscr, A_REVERSE);
    mvwhline(stdscr, row, 0, ' ', COLS);
    put_ascii(row, 0, left, COLS - right_width);
    put_text(row, COLS - right_width, shown, right_width);
    wattrset(stdscr, A_NORMAL);
}

// The hints on the left and the count of marked items on the right. The
// hints give way first; when even "? help" and "Esc quit" do not fit beside
// the count, the count goes.
void draw_status(const MenuScreen& s, const MenuLayout& l) {
    std::string marked = text_format(screen_text(kTextTermMarked), s.Marked);
    int room = COLS - display_width(display_decode(marked));
    std::string hints = menu_hint_line(s.Drives, room);
    if (display_width(display_decode(hints)) > room) {
        marked.clear();
        hints = menu_hint_line(s.Drives, COLS);
    }
    draw_status_line(l.StatusRow, hints, marked);
}

// The filter line in place of the status line, the cursor after the text.
void draw_find_line(const MenuModel& m, const MenuLayout& l) {
    std::string typed = kTextTermFindPrompt + m.Filter;
    draw_status_line(l.StatusRow, typed, screen_text(kTextTermFindKeys));
    wmove(stdscr, l.StatusRow, std::min(display_width(display_decode(typed)), COLS - 1));
}

// The scroll position on the frame's bottom edge at the right, and the
// filter, when one hides items, at the left.
void draw_bottom_edge(const MenuLayout& l, const MenuModel& m) {
    int lines = menu_line_count(m);
    int bottom = l.Top + l.Height - 1;
    if (!m.Filter.empty() && !m.Finding) {
        put_ascii(bottom, l.Left + 1, text_format(screen_text(kTextTermFindShown), m.Filter.c_str(), lines, m.Count), l.Width - 2);
    }
    if (lines > m.Rows) {
        int last = std::min(m.Top + m.Rows - 1, lines);
        std::string where = text_format(kTextTermScrollPosition, m.Top, last, lines);
        int x = std::max(l.Left + l.Width - 2 - static_cast<int>(where.size()), l.Left + 1);
        put_ascii(bottom, x, where, l.Width - 2);
    }
}

// Draws the menu, and sends it to the terminal in one write.
void draw_menu(const MenuScreen& s, const MenuLayout& l, const MenuModel& m) {
    werase(stdscr);
    draw_frame(l.Top, l.Left, l.Height, l.Width);
    wattrset(stdscr, A_BOLD);
    put_text(l.Top, l.Left + 2, s.Title, l.Width - 4);
    wattrset(stdscr, A_NORMAL);
    for (int row = 0; row < l.Rows && menu_line_item(m, m.Top + row) != 0; ++row) draw_item(s, l, m, row);
    draw_bottom_edge(l, m);
    curs_set(m.Finding ? 1 : 0);
    if (m.Finding) {
        draw_find_line(m, l);
    } else {
        draw_status(s, l);
        wmove(stdscr, l.Top + 1 + std::max(menu_cursor_row(m), 0), l.Left + 1);
    }
    wrefresh(stdscr);
}

// Moves the cursor's highlight from the row old_row to the cursor's row, and
// sends the change in one write: curses then looks at two lines, not at
// every line of the screen, on each key that only moves the cursor.
void draw_cursor_rows(const MenuScreen& s, const MenuLayout& l, const MenuModel& m,
                      int old_row) {
    int row = menu_cursor_row(m);
    draw_item(s, l, m, old_row);
    if (row != old_row) draw_item(s, l, m, row);
    wmove(stdscr, l.Top + 1 + row, l.Left + 1);
    wrefresh(stdscr);
}

// A mouse report as a menu answer: a click moves, a double click chooses, the
// wheel moves by one.
MenuAnswer menu_mouse(TerminalState* t, MenuModel* m, const MenuLayout& l, const MouseReport& mouse) {
    if (!mouse.Press) return menu_apply(m, MenuAction::None);
    if (mouse.Button == kWheelUp) return menu_apply(m, MenuAction::Up);
    if (mouse.Button == kWheelDown) return menu_apply(m, MenuAction::Down);
    if (mouse.Button != kLeftButton || mouse.X <= l.Left || mouse.X >= l.Left + l.Width - 1) {
        return menu_apply(m, MenuAction::None);
    }
    bool twice = click_is_double(&t->Clicks, mouse.X, mouse.Y, now_ms());
    return menu_click(m, mouse.Y - l.Top - 1, twice);
}

}  // namespace

MenuScreen menu_screen_make(uint8_t width, const std::vector<std::string>& entries) {
    MenuScreen s = {.RecordWidth = width, .Title = {}, .Items = {}, .Shown = {}, .Marked = 0, .Drives = false};
    if (!entries.empty()) {
        s.Title = display_decode(entries[0]);
        s.Drives = menu_has_drives(entries[0]);
        s.Items.assign(entries.begin() + 1, entries.end());
    }
    for (const std::string& item : s.Items) s.Shown.push_back(display_decode_padded(item_shown(item)));
    s.Marked = menu_marked_count(s.Items);
    return s;
}

MenuLayout menu_screen_layout(const MenuScreen& s) {
    return menu_layout(s.RecordWidth, s.Title, s.Shown, LINES, COLS);
}

void show_menu(TerminalState* t, const MenuScreen& s, const MenuLayout& l, const MenuModel& m) {
    if (t->MenuOnScreen && menu_moves_cursor_only(*t->MenuOnScreen, m)) {
        draw_cursor_rows(s, l, m, t->MenuOnScreen->CursorRow);
    } else {
        draw_menu(s, l, m);
    }
    t->MenuOnScreen = menu_frame(m);
}

MenuAnswer menu_key(TerminalState* t, MenuModel* m, const MenuScreen& s, const MenuLayout& l, const Key& key) {
    if (key.Kind == KeyKind::Mouse) return menu_mouse(t, m, l, key.Mouse);
    if (key.Kind != KeyKind::Key) return menu_apply(m, MenuAction::None);
    if (m->Finding) {
        if (!menu_find_key(m, s.Items, key)) beep();
        return menu_apply(m, MenuAction::None);
    }
    MenuAction action = menu_action_for_key(key.Code);
    if (action == MenuAction::Digit) menu_digit(m, key.Code - '0', now_ms());
    if (action == MenuAction::Help && !show_help(t)) return menu_apply(m, MenuAction::Leave);
    return menu_apply(m, action);
}
