// Line breaking: where a text too long for its line breaks.
//
// English breaks at blanks. Japanese is written without blanks between its
// words, so it breaks between its characters too, by a simple kinsoku: a
// closing bracket or punctuation (。、」）！？ and the like, the small kana
// and ー) never starts a line, and an opening bracket (「（ and the like)
// never ends one. Where a line may break in its latter half at a blank,
// after 、 or 。, or before an opening bracket, it breaks at the last such
// place, so that a phrase stays whole; else at the last place it may break
// at all; else, where it may break nowhere, after the characters that fit.

#ifndef KOB_KOB_HOST_TERMINAL_LINE_BREAK_H_
#define KOB_KOB_HOST_TERMINAL_LINE_BREAK_H_

#include <stddef.h>

#include "kob-host/terminal/display_text.h"

// A break: the line keeps the text's first End characters, and the next line
// starts at its character Next (the blanks between them are dropped).
struct LineBreak {
    size_t End;
    size_t Next;
};

// Where text breaks when only its first fit characters fit the line, by the
// rules above: End is at most fit, and above 0.
// REQUIRES: 0 < fit < text.size().
LineBreak line_break(const DisplayText& text, size_t fit);

#endif  // KOB_KOB_HOST_TERMINAL_LINE_BREAK_H_
