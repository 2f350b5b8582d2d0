// ASCII's letters and their case. DOS folds the case of these letters in a
// name and of no other byte: a CP932 character keeps its bytes, so the folds
// below apply to single bytes only (see protocol/cp932.h for the walk).

#ifndef KOB_PROTOCOL_ASCII_H_
#define KOB_PROTOCOL_ASCII_H_

// True for 'a' to 'z'.
inline constexpr bool ascii_is_lower(char c) { return c >= 'a' && c <= 'z'; }

// True for 'A' to 'Z' and 'a' to 'z'.
inline constexpr bool ascii_is_letter(char c) { return ascii_is_lower(c) || (c >= 'A' && c <= 'Z'); }

// c upper-cased when it is an ASCII lower-case letter, else c.
inline constexpr char ascii_upper(char c) { return ascii_is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// c lower-cased when it is an ASCII upper-case letter, else c.
inline constexpr char ascii_lower(char c) {
    return ascii_is_letter(c) && !ascii_is_lower(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

#endif  // KOB_PROTOCOL_ASCII_H_
