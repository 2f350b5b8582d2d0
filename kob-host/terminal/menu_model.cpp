/*
 * Keeps the state of one menu showing and turns actions, digits and clicks into cursor moves or a
 * reply. Two kinds of number run through it: items, counted as in the record, and lines, counted
 * in Lines, which a filter may shorten. Cursor holds an item and Top holds a line, so cursor_line
 * translates between them. Moves by key, digit and click end in move_to_line, which sets Cursor
 * and scrolls. Lines must be filled before anything scrolls, and it stays in ascending order,
 * which menu_set_filter's search relies on.
 */
#include "kob-host/terminal/menu_model.h"

#include <algorithm>

#include "kob-host/records/cp932.h"
#include "kob-host/terminal/key_decoder.h"
#include "kob-host/terminal/menu_filter.h"

namespace {

// The keys that close the filter line, and what they do then.
struct FindKey {
    MenuKey Key;
    bool Clears;      // the filter goes too
    MenuAction Then;  // applied to the menu after
};

// Enter can come as CR, LF or its own key code, so it has three rows. Letters such as j, k and q
// have none, so that they are typed into the filter instead of acting as commands.
constexpr FindKey kFindKeys[] = {
    {.Key = kKeyEscape, .Clears = true, .Then = MenuAction::None},
    {.Key = '\r', .Clears = false, .Then = MenuAction::None},
    {.Key = '\n', .Clears = false, .Then = MenuAction::None},
    {.Key = kKeyEnter, .Clears = false, .Then = MenuAction::None},
    {.Key = kKeyUp, .Clears = false, .Then = MenuAction::Up},
    {.Key = kKeyDown, .Clears = false, .Then = MenuAction::Down},
    {.Key = kKeyLeft, .Clears = false, .Then = MenuAction::None},
    {.Key = kKeyRight, .Clears = false, .Then = MenuAction::None},
};

// A character as UTF-8.
std::string utf8_char(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // For example U+672C gives E6 9C AC: the top 4 bits, then twice 6 bits.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Frame edges (2) and the status line below the frame (1).
constexpr int kFrameRows = 3;
// Left edge, blank, blank after the number, blank before the right edge,
// right edge.
constexpr int kFrameColumns = 5;

constexpr MenuAnswer kNotDone = std::nullopt;

// The inner max keeps the upper bound from falling below 1, which std::clamp requires; a count of
// 0 gives 1.
int clamp_cursor(int cursor, int count) { return std::clamp(cursor, 1, std::max(count, 1)); }

// The line (from 1) that shows the cursor item, or 0 when none does.
int cursor_line(const MenuModel& m) {
    auto it = std::find(m.Lines.begin(), m.Lines.end(), m.Cursor);
    return it == m.Lines.end() ? 0 : static_cast<int>(it - m.Lines.begin()) + 1;
}

// Scrolls the window the least that shows line.
void scroll_to_line(MenuModel* m, int line) {
    if (line < m->Top) m->Top = line;
    if (line >= m->Top + m->Rows) m->Top = line - m->Rows + 1;
    // Pulls Top back when a taller window would run past the end: 30 lines in 12 rows allow 19 at
    // most. It also lifts Top to 1 when line is 0 because nothing is shown.
    m->Top = std::clamp(m->Top, 1, std::max(menu_line_count(*m) - m->Rows + 1, 1));
}

// Puts the cursor on the item of line, held to the lines shown.
void move_to_line(MenuModel* m, int line) {
    // Without lines the clamp below would have bounds 1 and 0, and there would be no element to
    // read.
    if (m->Lines.empty()) return;
    line = std::clamp(line, 1, menu_line_count(*m));
    m->Cursor = m->Lines[line - 1];
    scroll_to_line(m, line);
}

void move_by(MenuModel* m, int lines) { move_to_line(m, cursor_line(*m) + lines); }

// Drops the filter: every item is shown again, the cursor where it was.
void show_all(MenuModel* m) {
    // Needs no item texts, unlike menu_set_filter, so menu_apply can call it. Cursor stays, but
    // its line may change, hence the scroll at the end.
    m->Filter.clear();
    m->Lines.clear();
    for (int item = 1; item <= m->Count; ++item) m->Lines.push_back(item);
    scroll_to_line(m, cursor_line(*m));
}

// True when the filter hides every item, so that no item can be answered.
bool nothing_shown(const MenuModel& m) { return m.Count > 0 && m.Lines.empty(); }

// Moves the cursor to item when a line shows it.
bool jump_to_item(MenuModel* m, int item) {
    auto it = std::find(m->Lines.begin(), m->Lines.end(), item);
    if (it == m->Lines.end()) return false;
    move_to_line(m, static_cast<int>(it - m->Lines.begin()) + 1);
    return true;
}

int decimal_digits(int n) {
    int digits = 1;
    for (; n >= 10; n /= 10) ++digits;
    return digits;
}

}  // namespace

MenuModel menu_start(int count, int cursor, int rows, uint16_t host_version) {
    // Rows must be at least 1: with 0, scroll_to_line would put Top one past the cursor's line.
    MenuModel m = {.Count = count,
                   .Cursor = clamp_cursor(cursor, count),
                   .Top = 1,
                   .Rows = std::max(rows, 1),
                   .HostVersion = host_version,
                   .Lines = {},
                   .Filter = {},
                   .Finding = false,
                   .LastDigit = -1,
                   .LastDigitMs = 0};
    for (int item = 1; item <= count; ++item) m.Lines.push_back(item);
    scroll_to_line(&m, cursor_line(m));
    return m;
}

int menu_line_item(const MenuModel& model, int line) {
    return line >= 1 && line <= menu_line_count(model) ? model.Lines[line - 1] : 0;
}

int menu_line_count(const MenuModel& model) { return static_cast<int>(model.Lines.size()); }

int menu_cursor_row(const MenuModel& model) {
    // Top keeps its old value when a filter hides everything, so a line of 0 is caught before the
    // subtraction: with Top 16 that would give -16.
    int line = cursor_line(model);
    return line == 0 ? -1 : line - model.Top;
}

MenuFrame menu_frame(const MenuModel& model) {
    return {.Top = model.Top, .Rows = model.Rows, .CursorRow = menu_cursor_row(model), .Filter = model.Filter,
            .Finding = model.Finding};
}

bool menu_moves_cursor_only(const MenuFrame& before, const MenuModel& now) {
    // Lines is not compared: the same filter text stands for the same lines as long as the item
    // texts do not change. A cursor that did not move also gives true.
    return before.Top == now.Top && before.Rows == now.Rows && before.Filter == now.Filter && !before.Finding &&
           !now.Finding && before.CursorRow >= 0 && menu_cursor_row(now) >= 0;
}

void menu_set_filter(MenuModel* m, const std::vector<std::string>& items, std::string_view filter) {
    m->Filter = filter;
    m->Lines.clear();
    // Stops at the shorter of Count and items, and appends in ascending order for the search
    // below.
    for (int item = 1; item <= m->Count && item <= static_cast<int>(items.size()); ++item) {
        if (item_matches(items[item - 1], filter)) m->Lines.push_back(item);
    }
    // Cursor and Top stay untouched when nothing matches, so a later, wider filter starts from the
    // same item.
    if (m->Lines.empty()) return;
    auto at_or_after = std::lower_bound(m->Lines.begin(), m->Lines.end(), m->Cursor);
    m->Cursor = at_or_after != m->Lines.end() ? *at_or_after : m->Lines.back();
    scroll_to_line(m, cursor_line(*m));
}

void menu_digit(MenuModel* m, int digit, int64_t now_ms) {
    // Only the items the filter lets through are there to jump to.
    auto shown = [m](int item) { return std::ranges::find(m->Lines, item) != m->Lines.end(); };
    DigitJump jump =
        menu_digit_jump(m->LastDigit, now_ms - m->LastDigitMs <= kDigitPairMs, digit, shown);
    if (jump.Item != 0) jump_to_item(m, jump.Item);
    // Taken from the jump and not from digit, so that menu_digit_jump decides whether this digit
    // may begin a pair.
    m->LastDigit = jump.LastDigit;
    m->LastDigitMs = now_ms;
}

bool menu_find_key(MenuModel* m, const std::vector<std::string>& items, const Key& key) {
    // Other events count as handled, since false is kept for a character that was refused.
    if (key.Kind != KeyKind::Key) return true;
    for (const FindKey& k : kFindKeys) {
        if (k.Key != key.Code) continue;
        m->Finding = false;
        if (k.Clears) menu_set_filter(m, items, "");
        menu_apply(m, k.Then);
        return true;
    }
    if (key.Code == kKeyBackspace) {
        // Takes off a whole CP932 character, which may be two bytes. The result is a separate
        // string because menu_set_filter overwrites Filter before it matches against its argument.
        std::string shorter = m->Filter.substr(0, m->Filter.size() - last_char_length(m->Filter));
        menu_set_filter(m, items, shorter);
        return true;
    }
    if (key.Char == 0) return true;
    std::string typed;
    if (!utf8_to_cp932(utf8_char(key.Char), &typed)) return false;
    menu_set_filter(m, items, m->Filter + typed);
    return true;
}

void menu_set_rows(MenuModel* model, int rows) {
    model->Rows = std::max(rows, 1);
    scroll_to_line(model, cursor_line(*model));
}

MenuAnswer menu_apply(MenuModel* m, MenuAction action) {
    bool answers_item = action == MenuAction::Toggle || action == MenuAction::Choose;
    // Cursor still names a hidden item here, so this check has to come before the reply is made.
    if (answers_item && nothing_shown(*m)) return kNotDone;
    // The first Escape spends itself on the filter; the next one finds it empty and goes on to the
    // reply. Leave is not held back.
    if (action == MenuAction::Escape && !m->Filter.empty()) {
        show_all(m);
        return kNotDone;
    }
    MenuReply reply = {};
    if (menu_action_reply(action, static_cast<int16_t>(m->Cursor), m->HostVersion, &reply)) return reply;
    switch (action) {
        case MenuAction::Find: m->Finding = true; break;
        case MenuAction::Up: move_by(m, -1); break;
        case MenuAction::Down: move_by(m, 1); break;
        case MenuAction::PageUp: move_by(m, -m->Rows); break;
        case MenuAction::PageDown: move_by(m, m->Rows); break;
        case MenuAction::Home: move_to_line(m, 1); break;
        case MenuAction::End: move_to_line(m, menu_line_count(*m)); break;
        default: break;  // the rest answer, or are the view's (Help, Digit)
    }
    return kNotDone;
}

MenuAnswer menu_click(MenuModel* model, int row, bool double_click) {
    int line = model->Top + row;
    if (row < 0 || row >= model->Rows || menu_line_item(*model, line) == 0) return kNotDone;
    move_to_line(model, line);
    return double_click ? menu_apply(model, MenuAction::Choose) : kNotDone;
}

int menu_marked_count(const std::vector<std::string>& items) {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const std::string& item) {
        return !item.empty() && item[0] == kMarked;
    }));
}

MenuLayout menu_layout(uint8_t record_width, const DisplayText& title,
                       const std::vector<DisplayText>& items, int screen_rows, int screen_cols) {
    int widest = 0;
    for (const DisplayText& item : items) widest = std::max(widest, display_width(item));
    return menu_layout(record_width, title, static_cast<int>(items.size()), widest, screen_rows, screen_cols);
}

MenuLayout menu_layout(uint8_t record_width, const DisplayText& title, int item_count, int widest_item,
                       int screen_rows, int screen_cols) {
    MenuLayout l = {};
    l.NumberWidth = decimal_digits(std::max(item_count, 1));
    int wanted = std::max({static_cast<int>(record_width), display_width(title), widest_item});
    int room = screen_cols - kFrameColumns - l.NumberWidth;
    // The outer max comes last because room can be negative: 3 columns give 3 - 5 - 1 = -3, and
    // the text still gets 1. The frame is then wider than the screen.
    l.TextWidth = std::max(std::min(wanted, room), 1);
    l.Rows = std::max(std::min(std::max(item_count, 1), screen_rows - kFrameRows), 1);
    l.Width = l.TextWidth + l.NumberWidth + kFrameColumns;
    l.Height = l.Rows + 2;
    l.StatusRow = std::max(screen_rows - 1, 0);
    l.Left = std::max((screen_cols - l.Width) / 2, 0);
    // Centres the frame in the rows above the status line: 24 rows and a height of 5 give (24 - 1
    // - 5) / 2 = 9.
    l.Top = std::max((screen_rows - 1 - l.Height) / 2, 0);
    return l;
}
