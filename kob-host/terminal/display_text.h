// Display text: CP932 bytes as the terminal shows them.
//
// KOB's menus and messages are CP932 bytes. The terminal host decodes them
// into wide characters once, with the width of each as wcwidth measures it in
// the current locale, and then lays out and cuts the text by those widths, so
// that a double-byte character is never split. A byte that does not decode,
// and a control byte, become a visible replacement character instead of being
// dropped.

#ifndef KOB_KOB_HOST_TERMINAL_DISPLAY_TEXT_H_
#define KOB_KOB_HOST_TERMINAL_DISPLAY_TEXT_H_

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

// One character on the screen and the columns it takes (1 or 2), in four
// bytes: every character Unicode has fits in 24 bits, and a menu holds a
// few thousand of them, each a cell of memory its first frame touches.
struct DisplayChar {
    wchar_t Char : 24;
    int Width : 8;
};
static_assert(sizeof(DisplayChar) == 4);

// A decoded text, one entry per character.
using DisplayText = std::vector<DisplayChar>;

// Decodes CP932 bytes. Undecodable bytes, control bytes and characters the
// locale cannot show each become one replacement character of width 1.
// REQUIRES: the locale's LC_CTYPE is set (setlocale) for widths beyond ASCII.
DisplayText display_decode(std::string_view cp932);

// Decodes UTF-8 text (kob-host's own, which may hold any character the
// person wrote), as display_decode decodes CP932: a byte that is not UTF-8,
// a control and a character the locale cannot show each become one
// replacement character.
DisplayText display_decode_utf8(std::string_view utf8);

// Decodes CP932 that KOB padded by bytes (a menu item, "%c%-32s:%s"), where
// a double-byte character takes two columns: one that the locale draws one
// column wide (an ambiguous-width ①, ⅰ or ○) gives its column to the next
// padding (a run of two or more blanks), so that what follows it (the
// item's comment) stands where KOB put it.
DisplayText display_decode_padded(std::string_view cp932);

// The number of columns the whole text takes.
int display_width(const DisplayText& text);

// The number of leading characters of text that fit in columns; never cuts a
// character in two (a double-byte character that would straddle the edge is
// left out).
size_t display_fit(const DisplayText& text, int columns);

// The text broken into lines of at most columns each, where line_break()
// breaks it: at blanks, so that words stay whole, and between Japanese
// characters, else (a word longer than the line) at a character boundary;
// the blanks at a break are dropped. The lines after
// the first start with indent blanks when that leaves at least half the
// line. An empty text gives one empty line. Lines narrower than 2 columns
// still take one character each.
std::vector<DisplayText> display_wrap(const DisplayText& text, int columns, int indent = 0);

// The character that stands for text left out: '…' where the locale draws
// it one column wide, else '>', which no DOS path holds.
DisplayChar display_ellipsis();

// The characters as a wide string for curses.
std::wstring display_string(const DisplayText& text);

#endif  // KOB_KOB_HOST_TERMINAL_DISPLAY_TEXT_H_
