// Formatting of the terminal host's fixed texts into strings.
//
// The texts come from kob_texts.h as printf formats; the terminal host needs
// them as std::string for error messages and screen lines.

#ifndef KOB_KOB_HOST_TERMINAL_TEXT_FORMAT_H_
#define KOB_KOB_HOST_TERMINAL_TEXT_FORMAT_H_

#include <string>

// The printf-style format filled with its arguments, of any length.
std::string text_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif  // KOB_KOB_HOST_TERMINAL_TEXT_FORMAT_H_
