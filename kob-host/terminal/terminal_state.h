// The terminal host's state: the terminal it opened, curses mode on it and
// the way back, and what the keyboard, the menus and the boxes leave from one
// call to the next. TerminalHost owns one and passes it by pointer to the
// input (terminal_input.h), the screen (terminal_screen.h), the menu view
// (menu_view.h) and the boxes (terminal_box.h).

#ifndef KOB_KOB_HOST_TERMINAL_TERMINAL_STATE_H_
#define KOB_KOB_HOST_TERMINAL_TERMINAL_STATE_H_

#include <stdio.h>
#include <termios.h>

#include <optional>
#include <string>

#include "kob-host/terminal/key_decoder.h"
#include "kob-host/terminal/menu_model.h"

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
    // The window curses reads the keys through: a pad of one cell, as
    // curses draws a window that it reads through when the window has
    // changed, and never a pad.
    WINDOW* Keyboard = nullptr;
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
    // The definition file KOB reads its entries from, for the read-only
    // sign; empty for none.
    std::string EntriesPath;
    // What the person is told in a box when the first menu appears (UTF-8).
    std::string StartNotice;
};

#endif  // KOB_KOB_HOST_TERMINAL_TERMINAL_STATE_H_
