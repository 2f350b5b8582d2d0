// KOB's messages in English, for a screen that cannot draw Japanese (or a
// person who asked for English with /E): a message as KOB sends it is
// matched against KOB's Japanese texts that have an English form
// (kob_text_english.h, printf formats of %s and %d) and written again in
// that form, with the same parts where the conversions stood.

#ifndef KOB_RESIDENT_ENGLISH_H_
#define KOB_RESIDENT_ENGLISH_H_

#include <stdint.h>

// Writes the English form of length bytes of text into out (capacity bytes
// with its NUL; cut to fit) and returns its length, or copies text as it
// is when no Japanese text of KOB's matches it.
uint16_t english_form(const char* text, uint16_t length, char* out, uint16_t capacity);

#endif  // KOB_RESIDENT_ENGLISH_H_
