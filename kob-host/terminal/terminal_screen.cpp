#include "kob-host/terminal/terminal_screen.h"

#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <unistd.h>

#include "kob-host/terminal/job_control.h"
#include "kob-host/terminal/terminal_host.h"

namespace {

// The most cells put_text_on_blanks copies in at once: wider than any row
// of a terminal it meets; a longer text takes put_text's way.
constexpr size_t kCopiedCellsMax = 512;

// True when the terminal curses has just started on can move the cursor.
bool terminal_moves_cursor() {
    const char* move = tigetstr("cup");
    return move != nullptr && move != reinterpret_cast<char*>(-1);
}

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

}  // namespace

void screen_close_terminal(TerminalState* t) {
    if (t->In != nullptr) fclose(t->In);
    if (t->Out != nullptr) {
        fclose(t->Out);
    } else if (t->Fd >= 0) {
        close(t->Fd);
    }
    t->In = t->Out = nullptr;
    t->Fd = -1;
}

bool screen_open_terminal(TerminalState* t) {
    t->Fd = open(kTerminalDevice, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (t->Fd < 0) return false;
    int in = fcntl(t->Fd, F_DUPFD_CLOEXEC, 0);
    t->Out = fdopen(t->Fd, "w");
    t->In = in >= 0 ? fdopen(in, "r") : nullptr;
    if (t->Out != nullptr && t->In != nullptr) return true;
    if (t->In == nullptr && in >= 0) close(in);
    screen_close_terminal(t);
    return false;
}

namespace {

// Ends curses mode on the terminal, puts back the modes it had before
// curses started, and closes it.
void leave_screen(TerminalState* t) {
    endwin();
    delscreen(t->Screen);
    t->Screen = nullptr;
    tcsetattr(t->Fd, TCSANOW, &t->Saved);
    screen_close_terminal(t);
}

}  // namespace

ScreenStart screen_start(TerminalState* t) {
    setlocale(LC_CTYPE, "");
    tcgetattr(t->Fd, &t->Saved);
    job_control_install();
    t->Screen = newterm(nullptr, t->Out, t->In);
    if (t->Screen == nullptr) {
        screen_close_terminal(t);
        return ScreenStart::UnknownTerminal;
    }
    // Asked of the description newterm read, not of one read again: the
    // terminfo file is read and parsed once a run.
    if (!terminal_moves_cursor()) {
        leave_screen(t);
        return ScreenStart::CannotMoveCursor;
    }
    t->InputFd = fileno(t->In);
    cbreak();
    noecho();
    nonl();
    // No keypad: key_decode reads the keyboard's bytes, every sequence whole.
    t->Keyboard = newpad(1, 1);
    nodelay(t->Keyboard, TRUE);
    // A frame is drawn whole even when keys wait: curses would otherwise
    // look at the keyboard every few lines and leave the rest for later.
    typeahead(-1);
    curs_set(0);
    // Out of curses mode and back once: ncurses (6.4) empties its buffer at
    // every cursor move only until then, and afterwards once a refresh, so
    // that each frame reaches the terminal in one write.
    endwin();
    wrefresh(stdscr);
    set_mouse_reports(t, kMouseOn);
    job_control_start(t->Fd, t->Saved, kMouseOn, kMouseOff);
    t->Active = true;
    return ScreenStart::Started;
}

void screen_stop(TerminalState* t) {
    t->Active = false;
    job_control_stop();
    set_mouse_reports(t, kMouseOff);
    if (t->Backdrop != nullptr) delwin(t->Backdrop);
    t->Backdrop = nullptr;
    if (t->Keyboard != nullptr) delwin(t->Keyboard);
    t->Keyboard = nullptr;
    t->MenuOnScreen.reset();
    leave_screen(t);
}

void put_text(int y, int x, const DisplayText& text, int columns) {
    std::wstring s = display_string(text);
    mvwaddnwstr(stdscr, y, x, s.c_str(), static_cast<int>(display_fit(text, columns)));
}

void put_text_on_blanks(int y, int x, const DisplayText& text, int columns) {
    size_t n = display_fit(text, columns);
    chtype cells[kCopiedCellsMax];
    chtype attrs = static_cast<chtype>(getattrs(stdscr));
    bool ascii = n <= kCopiedCellsMax;
    for (size_t i = 0; ascii && i < n; ++i) {
        ascii = text[i].Char >= 0x20 && text[i].Char < 0x7F;
        if (ascii) cells[i] = static_cast<chtype>(text[i].Char) | attrs;
    }
    if (!ascii) {
        put_text(y, x, text, columns);
        return;
    }
    mvwaddchnstr(stdscr, y, x, cells, static_cast<int>(n));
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

void clear_inside(int top, int left, int height, int width) {
    for (int y = top + 1; y < top + height - 1; ++y) mvwhline(stdscr, y, left + 1, ' ', width - 2);
}
