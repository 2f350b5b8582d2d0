// The terminal host's boxes: a message, a notice or the keys' help in a
// frame over the menu last shown, until a key closes it.
//
// A box is drawn over the screen as the last menu left it (its backdrop), so
// that it never shows what is left of the box before. A text longer than the
// screen scrolls with the arrows, the page keys and the wheel.

#ifndef KOB_KOB_HOST_TERMINAL_TERMINAL_BOX_H_
#define KOB_KOB_HOST_TERMINAL_TERMINAL_BOX_H_

#include <string>

#include "kob-host/terminal/terminal_state.h"

// Shows text (CP932) in a box, title (CP932, may be empty) on its top edge,
// until a key closes it; a line that wraps begins after indent blanks.
// Returns false when the wait ended because the program or the terminal is
// gone, or a stop signal came.
bool show_box(TerminalState* t, const std::string& text, const std::string& title, int indent = 0);

// Shows UTF-8 text (kob-host's own, which may hold the characters a person
// wrote, escaped as shown_text escapes them) in a box as show_box does.
bool show_utf8_box(TerminalState* t, const std::string& utf8);

// Shows the help box with every key; a description that wraps goes on under
// its column. Where the column would leave the descriptions less than half
// the box, each goes under its keys instead. Returns false as show_box does.
bool show_help(TerminalState* t);

#endif  // KOB_KOB_HOST_TERMINAL_TERMINAL_BOX_H_
