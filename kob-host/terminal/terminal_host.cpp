#include "kob-host/terminal/terminal_host.h"

#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "kob-host/records/language.h"
#include "kob-host/run/stop_signal.h"
#include "kob-host/terminal/display_text.h"
#include "kob-host/terminal/job_control.h"
#include "kob-host/terminal/key_decoder.h"
#include "kob-host/terminal/menu_filter.h"
#include "kob-host/terminal/menu_help.h"
#include "kob-host/terminal/menu_model.h"
#include "kob-host/terminal/text_format.h"
#include "kob_texts.h"

// After the standard headers: curses' macros are switched off (see CMake).
#include <curses.h>

// The terminal as this process left it in curses mode, the way back, and
// what the keyboard and the menus leave for the next call.
struct TerminalState {
    bool Active = false;
    int Fd = -1;           // the controlling terminal, open for reading and writing
    FILE* Out = nullptr;   // curses' output and input on it (Out owns Fd, In a copy)
    FILE* In = nullptr;
    SCREEN* Screen = nullptr;
    int InputFd = -1;  // the keyboard curses reads
    int LinkFd = -1;   // the program's link, watched beside the keyboard; -1 for none
    struct termios Saved;
    // Keyboard bytes read but not yet decoded (the start of a sequence).
    std::string Pending;
    // The last press of the left button, for double clicks.
    ClickMemory Clicks;
    // The filter of the menu last shown, kept for the next showing when that
    // is the same menu again after a toggle.
    std::string KeptFilter;
    // The screen as the last menu left it, which a box is drawn over, so
    // that a box never shows what is left of the one before; null before
    // the first menu.
    WINDOW* Backdrop = nullptr;
    // What the last frame of the menu showed, while the screen still shows
    // it: nothing drawn over it since, and the screen the same size. The
    // next frame then draws only what changed, and a box keeps the screen
    // as its backdrop before it draws. None otherwise.
    std::optional<MenuFrame> MenuOnScreen;
    // What the person is told in a box when the first menu appears (CP932).
    std::string StartNotice;
};

namespace {

// Turns on xterm's click reports in the SGR form, which carries any column.
constexpr char kMouseOn[] = "\033[?1000h\033[?1006h";
// Turns off every xterm mouse mode.
constexpr char kMouseOff[] = "\033[?1000l\033[?1002l\033[?1003l\033[?1006l";

// Sends a mouse mode to the terminal at once, on the descriptor curses
// writes to. Curses keeps its output in a buffer of its own, which every
// refresh empties, so none of its bytes wait to come after these.
void set_mouse_reports(TerminalState* t, const char* mode) {
    ssize_t ignored = write(t->Fd, mode, strlen(mode));
    (void)ignored;
}

int64_t now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// What waiting for input brought.
enum class Input : uint8_t {
    Key,           // a key or a mouse report
    Resize,        // the screen changed size: lay out again
    LinkGone,      // the program ended while the host waited for a key
    TerminalGone,  // the keyboard is gone (the terminal closed)
    Stopped,       // a stop signal ends the run (Ctrl-C among them)
};

// Moves the bytes curses has for us into the pending ones; true when it reported a
// resize among them. Curses reads raw bytes (keypad is off), so the decoding
// is key_decode's.
bool take_bytes(TerminalState* t, bool* any) {
    bool resized = false;
    for (int c; (c = wgetch(stdscr)) != ERR;) {
        if (c == KEY_RESIZE) resized = true;
        else if (c >= 0 && c <= 0xFF) t->Pending.push_back(static_cast<char>(c));
        *any = true;
    }
    return resized;
}

// The next key from the pending bytes, decoding what waited in vain as it stands.
bool next_key(TerminalState* t, bool complete, Key* key) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(t->Pending.data());
    size_t n = key_decode(bytes, t->Pending.size(), complete, key);
    t->Pending.erase(0, n);
    return n > 0;
}

// Waits for the keyboard, or the screen's size, or the program's end,
// whichever comes first. SIGWINCH and SIGCONT are held outside ppoll, so that
// a resize or a continue between looking and waiting is not missed; a stop
// that came while a frame was drawn is found before the wait.
Input wait_input(TerminalState* t, Key* key) {
    sigset_t held, outside;
    sigemptyset(&held);
    sigaddset(&held, SIGWINCH);
    sigaddset(&held, SIGCONT);
    sigprocmask(SIG_BLOCK, &held, &outside);
    Input result = Input::Key;
    bool readable = false;  // the last wait said the keyboard had something
    for (;;) {
        if (job_control_resumed()) {
            // Back from a stop: every line is drawn again.
            clearok(curscr, TRUE);
            result = Input::Resize;
            break;
        }
        bool any = false;
        if (take_bytes(t, &any)) {
            result = Input::Resize;
            break;
        }
        if (readable && !any) {
            result = Input::TerminalGone;  // readable, yet nothing to read: the end
            break;
        }
        if (!t->Pending.empty() && next_key(t, false, key)) break;
        struct pollfd fds[2] = {{.fd = t->InputFd, .events = POLLIN, .revents = 0},
                                {.fd = t->LinkFd, .events = POLLIN, .revents = 0}};
        struct timespec wait = {.tv_sec = 0, .tv_nsec = key_wait_ms(t->Pending.size()) * 1000000L};
        int ready = ppoll(fds, t->LinkFd >= 0 ? 2 : 1, t->Pending.empty() ? nullptr : &wait, &outside);
        if (ready < 0 && errno != EINTR) {
            result = Input::TerminalGone;
            break;
        }
        if (stop_signal() != 0) {
            result = Input::Stopped;
            break;
        }
        if (fds[1].revents != 0) {
            result = Input::LinkGone;
            break;
        }
        if (ready == 0 && next_key(t, true, key)) break;
        readable = ready > 0;
    }
    sigprocmask(SIG_SETMASK, &outside, nullptr);
    return result;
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
    bool Drives;  // the menu names a drive, so the drive keys mean something
};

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

MenuLayout layout_for(const MenuScreen& s) {
    return menu_layout(s.RecordWidth, s.Title, s.Shown, LINES, COLS);
}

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

// Brings the screen up to the menu: the cursor's two rows when only the
// cursor moved since the frame on the screen, else the whole menu.
void show_menu(TerminalState* t, const MenuScreen& s, const MenuLayout& l, const MenuModel& m) {
    if (t->MenuOnScreen && menu_moves_cursor_only(*t->MenuOnScreen, m)) {
        draw_cursor_rows(s, l, m, t->MenuOnScreen->CursorRow);
    } else {
        draw_menu(s, l, m);
    }
    t->MenuOnScreen = menu_frame(m);
}

// The mouse buttons as reports number them.
constexpr int kLeftButton = 0;
constexpr int kWheelUp = 64;
constexpr int kWheelDown = 65;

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

// The message's lines, each at most columns wide, wrapped at blanks with
// indent blanks before the lines a wrap begins; '\n' starts a new line.
std::vector<DisplayText> message_lines(const std::string& text, int columns, int indent) {
    std::vector<DisplayText> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string piece = text.substr(start, end == std::string::npos ? end : end - start);
        for (DisplayText& line : display_wrap(display_decode(piece), columns, indent)) lines.push_back(line);
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// Frame (2) and a blank on each side (2), as columns around a message.
constexpr int kMessageMargin = 4;

// Keeps the screen as it is now as the backdrop of the boxes to come.
void save_backdrop(TerminalState* t) {
    if (t->Backdrop != nullptr) delwin(t->Backdrop);
    t->Backdrop = dupwin(stdscr);
}

// Puts the backdrop back on the screen, or clears the screen when there is
// none of the screen's size (before the first menu, after a resize).
void restore_backdrop(const TerminalState* t) {
    WINDOW* b = t->Backdrop;
    if (b != nullptr && getmaxy(b) == LINES && getmaxx(b) == COLS) {
        overwrite(b, stdscr);
    } else {
        werase(stdscr);
    }
}

// A box's text as laid out for the screen: its lines, the rows it shows at
// once, and the first of them shown.
struct BoxText {
    std::vector<DisplayText> Lines;
    int Rows;
    int First;
};

BoxText box_text(const std::string& text, int indent, int first) {
    BoxText b = {.Lines = message_lines(text, std::max(COLS - kMessageMargin - 2, 1), indent), .Rows = 0, .First = 0};
    int count = static_cast<int>(b.Lines.size());
    b.Rows = std::max(std::min(count, LINES - 2), 1);
    b.First = std::clamp(first, 0, std::max(count - b.Rows, 0));
    return b;
}

bool box_scrolls(const BoxText& b) { return static_cast<int>(b.Lines.size()) > b.Rows; }

// A box over the backdrop with the text's rows from First on and " press a
// key " on its bottom edge, and at its right, when the text is longer than
// the box, the lines shown; title, when not empty, on its top edge. It goes
// to the terminal in one write.
void draw_message(TerminalState* t, const BoxText& b, const std::string& title) {
    std::string where;
    int count = static_cast<int>(b.Lines.size());
    if (box_scrolls(b)) where = text_format(kTextTermScrollPosition, b.First + 1, b.First + b.Rows, count);
    int inner = std::max(display_width(display_decode(screen_text(kTextTermPressKey))) + static_cast<int>(where.size()),
                         display_width(display_decode(title)));
    for (const DisplayText& line : b.Lines) inner = std::max(inner, display_width(line));
    int width = std::min(inner + kMessageMargin, COLS);
    int height = std::min(b.Rows + 2, LINES);
    int top = std::max((LINES - height) / 2, 0);
    int left = std::max((COLS - width) / 2, 0);
    if (t->MenuOnScreen) {
        // The screen is the menu's still: it becomes the backdrop now,
        // once, rather than after every frame of the menu.
        save_backdrop(t);
        t->MenuOnScreen.reset();
    }
    restore_backdrop(t);
    clear_inside(top, left, height, width);
    draw_frame(top, left, height, width);
    for (int i = 0; i < height - 2; ++i) put_text(top + 1 + i, left + 2, b.Lines[b.First + i], width - 4);
    put_ascii(top + height - 1, left + 2, screen_text(kTextTermPressKey), width - 4);
    if (!where.empty()) {
        int x = std::max(left + width - 2 - static_cast<int>(where.size()), left + 1);
        put_ascii(top + height - 1, x, where, width - 2);
    }
    if (!title.empty()) put_ascii(top, left + 2, title, width - 4);
    wrefresh(stdscr);
}

// True when a key closes a box: any key or click, but not a sequence read
// and ignored, nor a button's release.
bool closes_box(const Key& key) {
    return key.Kind == KeyKind::Key || (key.Kind == KeyKind::Mouse && key.Mouse.Press);
}

// How far a key moves a box whose text is longer than the box (↑ ↓ PgUp
// PgDn, and the wheel); 0 for a key that does not scroll, which closes it.
int box_scroll_by(const BoxText& b, const Key& key) {
    if (key.Kind == KeyKind::Mouse && key.Mouse.Press) {
        if (key.Mouse.Button == kWheelUp) return -1;
        if (key.Mouse.Button == kWheelDown) return 1;
        return 0;
    }
    if (key.Kind != KeyKind::Key) return 0;
    switch (key.Code) {
        case kKeyUp: return -1;
        case kKeyDown: return 1;
        case kKeyPageUp: return -b.Rows;
        case kKeyPageDown: return b.Rows;
        default: return 0;
    }
}

// Shows a box until a key closes it; a text longer than the screen scrolls.
// Returns false when the wait ended because the program or the terminal is
// gone, or a stop signal came.
bool show_box(TerminalState* t, const std::string& text, const std::string& title, int indent = 0) {
    int first = 0;
    for (;;) {
        BoxText b = box_text(text, indent, first);
        first = b.First;
        draw_message(t, b, title);
        Key key;
        Input in = wait_input(t, &key);
        if (in == Input::LinkGone || in == Input::TerminalGone || in == Input::Stopped)
            return false;
        if (in != Input::Key) continue;  // a resize lays the box out again
        int by = box_scrolls(b) ? box_scroll_by(b, key) : 0;
        if (by != 0) {
            first += by;
            continue;
        }
        if (closes_box(key)) return true;
    }
}

// The help box with every key; a description that wraps goes on under its
// column. Where the column would leave the descriptions less than half the
// box, each goes under its keys instead.
bool show_help(TerminalState* t) {
    int column = menu_help_column();
    bool stacked = column * 2 > COLS - kMessageMargin - 2;
    std::string text;
    for (const std::string& line : menu_help_lines(stacked)) text += (text.empty() ? "" : "\n") + line;
    return show_box(t, text, screen_text(kTextTermHelpTitle), stacked ? kHelpStackedIndent : column);
}

// A key in the menu: moves the cursor, opens the help box or the filter
// line, or gives the answer for KOB.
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

// Closes the controlling terminal that open_terminal opened.
void close_terminal(TerminalState* t) {
    if (t->In != nullptr) fclose(t->In);
    if (t->Out != nullptr) {
        fclose(t->Out);
    } else if (t->Fd >= 0) {
        close(t->Fd);
    }
    t->In = t->Out = nullptr;
    t->Fd = -1;
}

// Opens the controlling terminal as curses' output and input. False when
// there is none (no terminal, or a process without one, as under setsid).
bool open_terminal(TerminalState* t) {
    t->Fd = open(kTerminalDevice, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (t->Fd < 0) return false;
    int in = fcntl(t->Fd, F_DUPFD_CLOEXEC, 0);
    t->Out = fdopen(t->Fd, "w");
    t->In = in >= 0 ? fdopen(in, "r") : nullptr;
    if (t->Out != nullptr && t->In != nullptr) return true;
    if (t->In == nullptr && in >= 0) close(in);
    close_terminal(t);
    return false;
}

}  // namespace

TerminalHost::TerminalHost() : state_(std::make_unique<TerminalState>()) {}

TerminalHost::~TerminalHost() { stop(); }

bool TerminalHost::open(std::string* err) {
    TerminalState* t = state_.get();
    if (t->Fd >= 0) return true;
    if (open_terminal(t)) return true;
    *err = tr(kTextTermNoTerminal);
    return false;
}

bool TerminalHost::start(std::string* err) {
    TerminalState* t = state_.get();
    if (t->Active) return true;
    if (!open(err)) return false;
    setlocale(LC_CTYPE, "");
    tcgetattr(t->Fd, &t->Saved);
    job_control_install();
    t->Screen = newterm(nullptr, t->Out, t->In);
    if (t->Screen == nullptr) {
        close_terminal(t);
        const char* term = getenv("TERM");
        *err = trf(kTextTermStartFailed, term != nullptr ? term : "");
        return false;
    }
    t->InputFd = fileno(t->In);
    cbreak();
    noecho();
    nonl();
    // No keypad: key_decode reads the keyboard's bytes, every sequence whole.
    nodelay(stdscr, TRUE);
    curs_set(0);
    // Out of curses mode and back once: ncurses (6.4) empties its buffer at
    // every cursor move only until then, and afterwards once a refresh, so
    // that each frame reaches the terminal in one write.
    endwin();
    wrefresh(stdscr);
    set_mouse_reports(t, kMouseOn);
    job_control_start(t->Fd, t->Saved, kMouseOn, kMouseOff);
    t->Active = true;
    return true;
}

void TerminalHost::stop() {
    TerminalState* t = state_.get();
    if (!t->Active) {
        close_terminal(t);  // opened, perhaps, but never started
        return;
    }
    t->Active = false;
    job_control_stop();
    set_mouse_reports(t, kMouseOff);
    if (t->Backdrop != nullptr) delwin(t->Backdrop);
    t->Backdrop = nullptr;
    t->MenuOnScreen.reset();
    endwin();
    delscreen(t->Screen);
    t->Screen = nullptr;
    tcsetattr(t->Fd, TCSANOW, &t->Saved);
    close_terminal(t);
}

MenuReply TerminalHost::menu(uint8_t width, const std::vector<std::string>& entries,
                             int16_t cursor, uint16_t host_version) {
    TerminalState* t = state_.get();
    if (!t->Active) return {.Result = kMenuLeft, .Cursor = cursor};
    MenuScreen screen = menu_screen_make(width, entries);
    MenuLayout layout = layout_for(screen);
    MenuModel model =
        menu_start(static_cast<int>(screen.Items.size()), cursor, layout.Rows, host_version);
    menu_set_filter(&model, screen.Items, t->KeptFilter);
    t->MenuOnScreen.reset();  // another menu: drawn whole
    for (;;) {
        show_menu(t, screen, layout, model);
        Key key;
        Input in = Input::Key;
        if (!t->StartNotice.empty()) {
            // Told over the first menu; the menu then takes its keys.
            std::string notice = std::move(t->StartNotice);
            t->StartNotice.clear();
            if (!show_box(t, notice, {})) in = Input::Stopped;
            key = Key{.Kind = KeyKind::Ignored, .Code = 0, .Char = 0, .Mouse = {}};
        } else {
            in = wait_input(t, &key);
        }
        MenuAnswer answer;
        if (in == Input::Resize) {
            t->MenuOnScreen.reset();
            layout = layout_for(screen);
            menu_set_rows(&model, layout.Rows);
        } else if (in == Input::Key) {
            answer = menu_key(t, &model, screen, layout, key);
        } else {
            // The program or the terminal is gone, or a stop signal came:
            // leave the menu.
            answer = menu_apply(&model, MenuAction::Leave);
        }
        if (!answer) continue;
        // A toggle shows the same menu again: it keeps the filter.
        t->KeptFilter = answer->Result == kMenuToggled ? model.Filter : std::string();
        return *answer;
    }
}

void TerminalHost::message(const std::string& text) {
    if (!state_->Active) return;
    show_box(state_.get(), text, {});
}

void TerminalHost::notice_at_first_menu(const std::string& text) { state_->StartNotice = text; }

void TerminalHost::watch_link(int fd) { state_->LinkFd = fd; }

void TerminalHost::bell() {
    if (!state_->Active) return;
    beep();
}
