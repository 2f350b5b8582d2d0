// Names as a terminal shows them: escaped, so that no name drives it.
//
// A message that carries a path, a definition line, a comment or a name is
// read on a terminal, which obeys the control characters in it: an escape
// sequence in a file name could clear the screen, set the window's title or
// write the clipboard, and a bidi control could show a name reversed. So
// every message is shown through shown_text(), which writes
//   - a C0 control (00h-1Fh), DEL (7Fh), and a byte that is not UTF-8 as
//     \xNN (two hex digits, lower case: "\x1b");
//   - a C1 control (U+0080-U+009F) and a bidi control (U+061C, U+200E,
//     U+200F, U+202A-U+202E, U+2066-U+2069) as \uNNNN ("\u202e").
// Everything else stands as it is, '\' included: DOS paths are full of it.
// kob-host, kob and every room of kob-host use these functions.

#ifndef KOB_KOB_HOST_RECORDS_SHOWN_TEXT_H_
#define KOB_KOB_HOST_RECORDS_SHOWN_TEXT_H_

#include <string>
#include <string_view>

// UTF-8 text with its controls escaped as above. A line break is escaped
// too: a caller that shows several lines escapes each.
std::string shown_text(std::string_view utf8);

// CP932 text (KOB's) decoded to UTF-8 and escaped as shown_text() does; a
// byte that does not decode is written as \xNN.
std::string shown_cp932_text(std::string_view cp932);

// Writes "PROGRAM: MESSAGE" and a line break on standard error, the message
// escaped as shown_text() escapes it: every line kob-host and kob tell.
void tell(const char* program, std::string_view message);

#endif  // KOB_KOB_HOST_RECORDS_SHOWN_TEXT_H_
