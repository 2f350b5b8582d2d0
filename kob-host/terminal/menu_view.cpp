#include "kob-host/terminal/menu_view.h"

#include <algorithm>
#include <charconv>

#include "kob-host/records/language.h"
#include "kob-host/terminal/menu_columns.h"
#include "kob-host/terminal/menu_filter.h"
#include "kob-host/terminal/menu_help.h"
#include "kob-host/terminal/terminal_box.h"
#include "kob-host/terminal/terminal_input.h"
#include "kob-host/terminal/terminal_screen.h"
#include "kob-host/terminal/text_format.h"
#include "kob_texts.h"

namespace {

// Room for an item's number as "%d" writes an int: ten digits and a sign,
// and more than any width an item's number is given.
constexpr int kNumberChars = 12;

// The item's number right-aligned in width columns, as "%*d" writes it, cut
// to width: each row drawn without a printf and a decoding of its number.
// Its cells hold blanks (draw_item clears the row first), so the digits are
// copied into them whole, with the window's attributes.
void put_number(int y, int x, int number, int width) {
    char digits[kNumberChars];
    int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    chtype attrs = static_cast<chtype>(getattrs(stdscr));
    chtype shown[kNumberChars];
    int pad = std::clamp(width - n, 0, kNumberChars - n);
    std::fill(shown, shown + pad, static_cast<chtype>(' ') | attrs);
    for (int i = 0; i < n; ++i) shown[pad + i] = static_cast<chtype>(static_cast<unsigned char>(digits[i])) | attrs;
    mvwaddchnstr(stdscr, y, x, shown, std::clamp(width, 0, pad + n));
}

// How an item's row looks: in reverse video under the cursor, bold when
// marked.
attr_t item_attrs(const MenuScreen& s, const MenuModel& m, int item) {
    attr_t attrs = item == m.Cursor ? A_REVERSE : A_NORMAL;
    if (s.Items[item - 1][0] == kMarked) attrs |= A_BOLD;
    return attrs;
}

// Item number item decoded whole, decoded the first time it is drawn.
const DisplayText& shown_item(MenuScreen* s, int item) {
    size_t i = static_cast<size_t>(item - 1);
    if (s->Shown[i].empty()) s->Shown[i] = item_whole(s->Items[i], s->Parts[i]);
    return s->Shown[i];
}

// One row of the window: the item's number and text, as item_attrs says.
void draw_item(MenuScreen* s, const MenuLayout& l, const MenuModel& m, int row) {
    int item = menu_line_item(m, m.Top + row);
    int y = l.Top + 1 + row;
    wattrset(stdscr, item_attrs(*s, m, item));
    mvwhline(stdscr, y, l.Left + 1, ' ', l.Width - 2);
    put_number(y, l.Left + 2, item, l.NumberWidth);
    put_text_on_blanks(y, l.Left + 3 + l.NumberWidth, item_row(s->Parts[item - 1], shown_item(s, item), l.Columns),
                       l.TextWidth);
    wattrset(stdscr, A_NORMAL);
}

// The status line: the text on the left, and on the right a text that
// stays whole when a narrow screen cuts the left one.
void draw_status_line(int row, const DisplayText& left, const DisplayText& right) {
    int right_width = std::min(display_width(right), COLS);
    wattrset(stdscr, A_REVERSE);
    mvwhline(stdscr, row, 0, ' ', COLS);
    put_text(row, 0, left, COLS - right_width);
    put_text(row, COLS - right_width, right, right_width);
    wattrset(stdscr, A_NORMAL);
}

// The hints on the left and the count of marked items on the right. The
// hints give way first; when even "? help" and "Esc quit" do not fit beside
// the count, the count goes.
void draw_status(const MenuScreen& s, const MenuLayout& l) {
    std::string marked = text_format(screen_text(kTextTermMarked), s.Marked);
    int room = COLS - display_width(display_decode(marked));
    HintKeys keys = {.Drives = s.Drives, .Preview = s.Preview};
    std::string hints = menu_hint_line(keys, room);
    if (display_width(display_decode(hints)) > room) {
        marked.clear();
        hints = menu_hint_line(keys, COLS);
    }
    draw_status_line(l.StatusRow, display_decode(hints), display_decode(marked));
}

// The filter line in place of the status line, the cursor after the text,
// which keeps its place ahead of the key hints (find_line_fit).
void draw_find_line(const MenuModel& m, const MenuLayout& l) {
    FindLine line = find_line_fit(kTextTermFindPrompt + m.Filter, screen_text(kTextTermFindKeys), COLS);
    draw_status_line(l.StatusRow, line.Typed, line.Keys);
    wmove(stdscr, l.StatusRow, std::min(display_width(line.Typed), COLS - 1));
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

// Draws the menu, for the frame the caller sends.
void draw_menu(MenuScreen* s, const MenuLayout& l, const MenuModel& m) {
    werase(stdscr);
    draw_frame(l.Top, l.Left, l.Height, l.Width);
    wattrset(stdscr, A_BOLD);
    put_text(l.Top, l.Left + 2, s->Title, l.Width - 4);
    wattrset(stdscr, A_NORMAL);
    for (int row = 0; row < l.Rows && menu_line_item(m, m.Top + row) != 0; ++row) draw_item(s, l, m, row);
    draw_bottom_edge(l, m);
    curs_set(m.Finding ? 1 : 0);
    if (m.Finding) {
        draw_find_line(m, l);
    } else {
        draw_status(*s, l);
        wmove(stdscr, l.Top + 1 + std::max(menu_cursor_row(m), 0), l.Left + 1);
    }
    wnoutrefresh(stdscr);
}

// Gives the row of the window the look its item has now (item_attrs),
// keeping its characters: the same cells as draw_item draws, the row
// already showing the item.
void restyle_item(const MenuScreen& s, const MenuLayout& l, const MenuModel& m, int row) {
    int item = menu_line_item(m, m.Top + row);
    mvwchgat(stdscr, l.Top + 1 + row, l.Left + 1, l.Width - 2, item_attrs(s, m, item), 0, nullptr);
}

// Moves the cursor's highlight from the row old_row to the cursor's row, for
// the frame the caller sends: curses then looks at two lines, not at every
// line of the screen, on each key that only moves the cursor, and neither
// row's text is put again.
void draw_cursor_rows(const MenuScreen& s, const MenuLayout& l, const MenuModel& m,
                      int old_row) {
    int row = menu_cursor_row(m);
    restyle_item(s, l, m, old_row);
    if (row != old_row) restyle_item(s, l, m, row);
    wmove(stdscr, l.Top + 1 + row, l.Left + 1);
    wnoutrefresh(stdscr);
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

MenuScreen menu_screen_make(uint8_t width, const std::vector<std::string>& entries,
                            const std::vector<bool>& read_only) {
    MenuScreen s = {.RecordWidth = width, .Title = {}, .Items = {}, .Shown = {}, .Parts = {}, .PartsCut = false,
                    .WidestShown = 0, .Marked = 0, .Drives = false, .Preview = false};
    if (!entries.empty()) {
        s.Title = display_decode(entries[0]);
        s.Drives = menu_has_drives(entries[0]);
        s.Items.assign(entries.begin() + 1, entries.end());
    }
    // The sign column stands only in a menu with a read-only item.
    bool signs = std::find(read_only.begin(), read_only.end(), true) != read_only.end();
    s.Parts.reserve(s.Items.size());
    s.Shown.resize(s.Items.size());
    for (size_t i = 0; i < s.Items.size(); ++i) {
        s.Parts.push_back(item_lead(s.Items[i], signs, i < read_only.size() && read_only[i]));
        s.WidestShown = std::max(s.WidestShown, item_whole_width(s.Items[i], s.Parts.back()));
    }
    s.Marked = menu_marked_count(s.Items);
    return s;
}

MenuLayout menu_screen_layout(MenuScreen* s, int rows, int columns) {
    MenuLayout l = menu_layout(s->RecordWidth, s->Title, static_cast<int>(s->Shown.size()), s->WidestShown, rows,
                               columns);
    if (s->WidestShown <= l.TextWidth) return l;  // every item whole: no columns
    if (!s->PartsCut) {
        for (size_t i = 0; i < s->Items.size(); ++i) item_cut_parts(s->Items[i], &s->Parts[i]);
        s->PartsCut = true;
    }
    l.Columns = item_columns(s->Parts, s->WidestShown, l.TextWidth);
    return l;
}

bool show_menu(TerminalState* t, MenuScreen* s, const MenuLayout& l, const MenuModel& m) {
    bool whole = !t->MenuOnScreen || !menu_moves_cursor_only(*t->MenuOnScreen, m);
    if (whole) {
        draw_menu(s, l, m);
    } else {
        draw_cursor_rows(*s, l, m, t->MenuOnScreen->CursorRow);
    }
    t->MenuOnScreen = menu_frame(m);
    return whole;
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
