#include "kob-host/terminal/terminal_host.h"

#include <errno.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "kob-host/terminal/display_text.h"
#include "kob-host/terminal/menu_model.h"
#include "kob-host/terminal/text_format.h"
#include "kob_texts.h"

// After the standard headers: curses' macros are switched off (see CMake).
#include <curses.h>

namespace {

// How long a lone Esc waits for the rest of an escape sequence, in ms.
constexpr int kEscapeDelayMs = 50;

// Room for the terminal's reset strings (each a few bytes).
constexpr size_t kRestoreBytes = 512;

// Turns off every xterm mouse mode ncurses may have turned on.
constexpr char kMouseOff[] = "\033[?1000l\033[?1002l\033[?1003l\033[?1006l";

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The terminal as this process left it in curses mode. A signal handler can
// only use what is async-signal-safe, so the way back (the reset strings and
// the saved termios) is prepared in start().
struct TerminalState {
    bool Active;
    SCREEN* Screen;
    struct termios Saved;
    char Restore[kRestoreBytes];
    size_t RestoreLength;
    struct sigaction OldActions[kSignalCount];
};
TerminalState gTerminal;

void append_restore(const char* bytes) {
    if (bytes == nullptr || bytes == reinterpret_cast<const char*>(-1)) return;
    size_t n = strlen(bytes);
    if (gTerminal.RestoreLength + n > kRestoreBytes) return;
    memcpy(gTerminal.Restore + gTerminal.RestoreLength, bytes, n);
    gTerminal.RestoreLength += n;
}

void prepare_restore() {
    gTerminal.RestoreLength = 0;
    append_restore(tigetstr("sgr0"));
    append_restore(tigetstr("cnorm"));
    append_restore(kMouseOff);
    append_restore(tigetstr("rmkx"));
    append_restore(tigetstr("rmcup"));
}

// Puts the terminal back and lets the signal end the process as it would
// have without a handler (the handler was installed with SA_RESETHAND).
void restore_on_signal(int signal_number) {
    if (gTerminal.Active) {
        ssize_t ignored = write(STDOUT_FILENO, gTerminal.Restore, gTerminal.RestoreLength);
        (void)ignored;
        tcsetattr(STDIN_FILENO, TCSANOW, &gTerminal.Saved);
    }
    raise(signal_number);
}

void install_signal_handlers() {
    struct sigaction action = {};
    action.sa_handler = restore_on_signal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], &action, &gTerminal.OldActions[i]);
    }
}

void remove_signal_handlers() {
    for (size_t i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], &gTerminal.OldActions[i], nullptr);
    }
}

void put_text(int y, int x, const DisplayText& text, int columns) {
    std::wstring s = display_string(text);
    mvwaddnwstr(stdscr, y, x, s.c_str(), static_cast<int>(display_fit(text, columns)));
}

void put_ascii(int y, int x, const std::string& text, int columns) {
    put_text(y, x, display_decode(text), columns);
}

void draw_frame(int top, int left, int height, int width) {
    mvwaddch(stdscr, top, left, ACS_ULCORNER);
    mvwhline(stdscr, top, left + 1, ACS_HLINE, width - 2);
    mvwaddch(stdscr, top, left + width - 1, ACS_URCORNER);
    mvwvline(stdscr, top + 1, left, ACS_VLINE, height - 2);
    mvwvline(stdscr, top + 1, left + width - 1, ACS_VLINE, height - 2);
    mvwaddch(stdscr, top + height - 1, left, ACS_LLCORNER);
    mvwhline(stdscr, top + height - 1, left + 1, ACS_HLINE, width - 2);
    mvwaddch(stdscr, top + height - 1, left + width - 1, ACS_LRCORNER);
}

// Clears the inside of a frame, so a box drawn over a menu hides it.
void clear_inside(int top, int left, int height, int width) {
    for (int y = top + 1; y < top + height - 1; ++y) mvwhline(stdscr, y, left + 1, ' ', width - 2);
}

// The menu as decoded for the screen, once per call.
struct MenuScreen {
    uint8_t RecordWidth;
    DisplayText Title;
    std::vector<std::string> Items;  // CP932, as KOB sent them
    std::vector<DisplayText> Shown;  // the same, decoded
    int Marked;
};

MenuScreen menu_screen_make(uint8_t width, const std::vector<std::string>& entries) {
    MenuScreen s = {.RecordWidth = width, .Title = {}, .Items = {}, .Shown = {}, .Marked = 0};
    if (!entries.empty()) {
        s.Title = display_decode(entries[0]);
        s.Items.assign(entries.begin() + 1, entries.end());
    }
    for (const std::string& item : s.Items) s.Shown.push_back(display_decode(item));
    s.Marked = menu_marked_count(s.Items);
    return s;
}

MenuLayout layout_for(const MenuScreen& s) {
    return menu_layout(s.RecordWidth, s.Title, s.Shown, LINES, COLS);
}

void draw_item(const MenuScreen& s, const MenuLayout& l, const MenuModel& m, int row) {
    int item = m.Top + row;
    int y = l.Top + 1 + row;
    attr_t attrs = item == m.Cursor ? A_REVERSE : A_NORMAL;
    if (s.Items[item - 1][0] == kMarkByte) attrs |= A_BOLD;
    wattrset(stdscr, attrs);
    mvwhline(stdscr, y, l.Left + 1, ' ', l.Width - 2);
    put_ascii(y, l.Left + 2, text_format("%*d", l.NumberWidth, item), l.NumberWidth);
    put_text(y, l.Left + 3 + l.NumberWidth, s.Shown[item - 1], l.TextWidth);
    wattrset(stdscr, A_NORMAL);
}

// The keys on the left and the count of marked items on the right, which
// stays whole when a narrow screen cuts the keys.
void draw_status(const MenuScreen& s, const MenuLayout& l) {
    DisplayText marked = display_decode(text_format(kTextTermMarked, s.Marked));
    int marked_width = std::min(display_width(marked), COLS);
    wattrset(stdscr, A_REVERSE);
    mvwhline(stdscr, l.StatusRow, 0, ' ', COLS);
    put_ascii(l.StatusRow, 0, kTextTermMenuKeys, COLS - marked_width);
    put_text(l.StatusRow, COLS - marked_width, marked, marked_width);
    wattrset(stdscr, A_NORMAL);
}

void draw_menu(const MenuScreen& s, const MenuLayout& l, const MenuModel& m) {
    werase(stdscr);
    draw_frame(l.Top, l.Left, l.Height, l.Width);
    wattrset(stdscr, A_BOLD);
    put_text(l.Top, l.Left + 2, s.Title, l.Width - 4);
    wattrset(stdscr, A_NORMAL);
    for (int row = 0; row < l.Rows && m.Top + row <= m.Count; ++row) draw_item(s, l, m, row);
    if (m.Count > m.Rows) {
        int last = std::min(m.Top + m.Rows - 1, m.Count);
        std::string where = text_format(kTextTermScrollPosition, m.Top, last, m.Count);
        int x = std::max(l.Left + l.Width - 2 - static_cast<int>(where.size()), l.Left + 1);
        put_ascii(l.Top + l.Height - 1, x, where, l.Width - 2);
    }
    draw_status(s, l);
    wmove(stdscr, l.Top + 1 + m.Cursor - m.Top, l.Left + 1);
    wrefresh(stdscr);
}

// A mouse event as a menu answer: a click moves, a double click chooses, the
// wheel moves by one.
MenuAnswer menu_mouse(MenuModel* m, const MenuLayout& l) {
    MEVENT event;
    if (getmouse(&event) != OK) return menu_apply(m, MenuAction::None);
    if (event.bstate & BUTTON4_PRESSED) return menu_apply(m, MenuAction::Up);
    if (event.bstate & BUTTON5_PRESSED) return menu_apply(m, MenuAction::Down);
    if (event.x <= l.Left || event.x >= l.Left + l.Width - 1) return menu_apply(m, MenuAction::None);
    bool twice = (event.bstate & BUTTON1_DOUBLE_CLICKED) != 0;
    if (!twice && !(event.bstate & (BUTTON1_CLICKED | BUTTON1_PRESSED))) {
        return menu_apply(m, MenuAction::None);
    }
    return menu_click(m, event.y - l.Top - 1, twice);
}

// The message's lines, each at most columns wide; '\n' starts a new line.
std::vector<DisplayText> message_lines(const std::string& text, int columns) {
    std::vector<DisplayText> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string piece = text.substr(start, end == std::string::npos ? end : end - start);
        for (DisplayText& line : display_wrap(display_decode(piece), columns)) lines.push_back(line);
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// Frame (2) and a blank on each side (2), as columns around a message.
constexpr int kMessageMargin = 4;

void draw_message(const std::string& text) {
    std::vector<DisplayText> lines = message_lines(text, std::max(COLS - kMessageMargin - 2, 1));
    int inner = display_width(display_decode(kTextTermPressKey));
    for (const DisplayText& line : lines) inner = std::max(inner, display_width(line));
    int width = std::min(inner + kMessageMargin, COLS);
    int height = std::min(static_cast<int>(lines.size()) + 2, LINES);
    int top = std::max((LINES - height) / 2, 0);
    int left = std::max((COLS - width) / 2, 0);
    clear_inside(top, left, height, width);
    draw_frame(top, left, height, width);
    for (int i = 0; i < height - 2; ++i) put_text(top + 1 + i, left + 2, lines[i], width - 4);
    put_ascii(top + height - 1, left + 2, kTextTermPressKey, width - 4);
    wrefresh(stdscr);
}

}  // namespace

TerminalHost::~TerminalHost() { stop(); }

bool TerminalHost::available(std::string* err) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return true;
    *err = kTextTermNoTerminal;
    return false;
}

bool TerminalHost::start(std::string* err) {
    if (gTerminal.Active) return true;
    setlocale(LC_CTYPE, "");
    tcgetattr(STDIN_FILENO, &gTerminal.Saved);
    // Installed before curses starts, so that ncurses leaves these signals to us.
    install_signal_handlers();
    gTerminal.Screen = newterm(nullptr, stdout, stdin);
    if (gTerminal.Screen == nullptr) {
        remove_signal_handlers();
        const char* term = getenv("TERM");
        *err = text_format(kTextTermStartFailed, term != nullptr ? term : "");
        return false;
    }
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
    curs_set(0);
    mousemask(BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED,
              nullptr);
    prepare_restore();
    gTerminal.Active = true;
    return true;
}

void TerminalHost::stop() {
    if (!gTerminal.Active) return;
    gTerminal.Active = false;
    mousemask(0, nullptr);
    endwin();
    delscreen(gTerminal.Screen);
    gTerminal.Screen = nullptr;
    tcsetattr(STDIN_FILENO, TCSANOW, &gTerminal.Saved);
    remove_signal_handlers();
}

TerminalMenuReply TerminalHost::menu(uint8_t width, const std::vector<std::string>& entries,
                                     int16_t cursor, uint16_t host_version) {
    if (!gTerminal.Active) return {.Result = kMenuLeft, .Cursor = cursor};
    MenuScreen screen = menu_screen_make(width, entries);
    MenuLayout layout = layout_for(screen);
    MenuModel model =
        menu_start(static_cast<int>(screen.Items.size()), cursor, layout.Rows, host_version);
    for (;;) {
        draw_menu(screen, layout, model);
        int key = wgetch(stdscr);
        MenuAnswer answer = {.Done = false, .Result = 0, .Cursor = 0};
        if (key == KEY_RESIZE) {
            layout = layout_for(screen);
            menu_set_rows(&model, layout.Rows);
        } else if (key == KEY_MOUSE) {
            answer = menu_mouse(&model, layout);
        } else if (key == ERR && errno != EINTR) {
            // Input is gone (the terminal closed): leave the menu.
            answer = menu_apply(&model, MenuAction::Leave);
        } else {
            answer = menu_apply(&model, menu_action_for_key(key));
        }
        if (answer.Done) return {.Result = answer.Result, .Cursor = answer.Cursor};
    }
}

void TerminalHost::message(const std::string& text) {
    if (!gTerminal.Active) return;
    for (;;) {
        draw_message(text);
        int key = wgetch(stdscr);
        if (key == KEY_MOUSE) {
            MEVENT ignored;
            getmouse(&ignored);
        }
        if (key != KEY_RESIZE) return;
        werase(stdscr);
    }
}

void TerminalHost::bell() {
    if (!gTerminal.Active) return;
    beep();
}
