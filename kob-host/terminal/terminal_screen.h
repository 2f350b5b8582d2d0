// The terminal host's screen: the controlling terminal, curses mode on it,
// and the few ways of drawing that the menu view and the boxes share.
//
// Curses mode lasts from screen_start to screen_stop, across every menu and
// message of a run, so that a menu rebuilt after every toggle does not
// flicker. Each frame reaches the terminal in one write (see screen_start).

#ifndef KOB_KOB_HOST_TERMINAL_TERMINAL_SCREEN_H_
#define KOB_KOB_HOST_TERMINAL_TERMINAL_SCREEN_H_

#include <string>

#include "kob-host/terminal/display_text.h"
#include "kob-host/terminal/terminal_state.h"

// Opens the controlling terminal (kTerminalDevice) as curses' output and
// input. False when there is none (no terminal, or a process without one, as
// under setsid).
bool screen_open_terminal(TerminalState* t);

// Closes the controlling terminal that screen_open_terminal opened; safe when
// none is open.
void screen_close_terminal(TerminalState* t);

// How screen_start went.
enum class ScreenStart {
    Started,
    UnknownTerminal,   // curses does not know the TERM
    CannotMoveCursor,  // the TERM cannot move the cursor (TERM=dumb): curses
                       // would show only the last line of each frame there
};

// Enters curses mode on the open terminal: cbreak, no echo, the keyboard's
// bytes raw for key_decode, the cursor hidden, SGR mouse reports on, and the
// stop and continue handled (job_control.h). Unless Started, the terminal is
// left as it was and closed. REQUIRES: the terminal is open, curses mode is
// off.
ScreenStart screen_start(TerminalState* t);

// Leaves curses mode: mouse reports off, the terminal's modes as they were,
// and the terminal closed. REQUIRES: curses mode is on.
void screen_stop(TerminalState* t);

// Puts as much of text as fits in columns at row y, column x.
void put_text(int y, int x, const DisplayText& text, int columns);

// The same onto cells that hold blanks (a row just erased or cleared), with
// the window's attributes. A text of printable ASCII, most of any menu, is
// copied into the cells whole rather than a character at a time through
// curses' wide-character path; any other text is put as put_text puts it.
// Where the cursor is left is not said: a caller that draws on moves it.
void put_text_on_blanks(int y, int x, const DisplayText& text, int columns);

// The same for CP932 bytes, decoded here: kob-host's own texts and numbers.
void put_ascii(int y, int x, const std::string& text, int columns);

// Draws a frame of height x width cells with its top left corner at top, left.
void draw_frame(int top, int left, int height, int width);

// Clears the inside of a frame, so a box drawn over a menu hides it.
void clear_inside(int top, int left, int height, int width);

#endif  // KOB_KOB_HOST_TERMINAL_TERMINAL_SCREEN_H_
