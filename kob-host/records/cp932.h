// Code page 932 and UTF-8: the two encodings kob-host stands between.
//
// KOB speaks CP932 bytes: its paths, menu entries and messages. The file
// system, the script and the transcript speak UTF-8. These conversions use
// the build's tables of iconv's "CP932" (protocol/cp932_unicode.h), so they
// are iconv's without loading it, and never guess: a text that does not
// convert is reported as such, or, where bytes must be kept exactly (the
// transcript), handed over byte by byte.

#ifndef KOB_KOB_HOST_RECORDS_CP932_H_
#define KOB_KOB_HOST_RECORDS_CP932_H_

#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>

#include "protocol/cp932.h"

// Converts UTF-8 text to CP932 into *out. Returns false when the text is not
// UTF-8 or holds a character that CP932 cannot write.
bool utf8_to_cp932(std::string_view utf8, std::string* out);

// Converts UTF-8 text to CP932 into *out, as utf8_to_cp932 does, when every
// character's CP932 form decodes back to that character. Returns false, with
// *out as utf8_to_cp932 leaves it, when one does not (a character CP932 has
// no form for, drops, or writes as one that decodes to another).
bool utf8_to_cp932_reading_back(std::string_view utf8, std::string* out);

// UTF-8 text as CP932 for the screen: each character CP932 cannot write,
// and each byte that is not UTF-8, becomes '?'.
std::string utf8_to_cp932_shown(std::string_view utf8);

// Converts CP932 bytes to UTF-8 into *out. Returns false when some byte does
// not decode.
bool cp932_to_utf8(std::string_view cp932, std::string* out);

// Decodes CP932 bytes in order: every run that decodes goes to text() as
// UTF-8, every byte that does not goes to bad() on its own.
void cp932_decode(std::string_view cp932, const std::function<void(std::string_view)>& text,
                  const std::function<void(uint8_t)>& bad);

// The length of the CP932 character at the start of text: 2 for a lead byte
// followed by a trail byte, else 1 (protocol/cp932.h). REQUIRES: text is not
// empty.
size_t cp932_char_length(std::string_view text);

#endif  // KOB_KOB_HOST_RECORDS_CP932_H_
