// A word from the user's input, quoted for a message.
//
// Messages name the word at fault, but a word may be huge (a script line, a
// file of zeros) or hold control characters that a terminal would obey. A
// quoted word is cut to a short prefix, on a UTF-8 character's boundary, and
// shows control characters as \xNN.

#ifndef KOB_KOB_HOST_RECORDS_QUOTED_WORD_H_
#define KOB_KOB_HOST_RECORDS_QUOTED_WORD_H_

#include <stddef.h>

#include <string>
#include <string_view>

// The most bytes of a word that a message quotes.
inline constexpr size_t kQuotedPrefixBytes = 40;

// The word in single quotes: at most kQuotedPrefixBytes of it, followed by
// "..." when it was cut.
std::string quoted_word(std::string_view word);

#endif  // KOB_KOB_HOST_RECORDS_QUOTED_WORD_H_
