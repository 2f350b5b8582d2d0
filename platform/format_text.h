// Formatted text without the C library's printf: the conversions KOB's
// texts use, as printf writes them. Both sides of the seam format with it:
// DOS has no C library, and on POSIX printf's machinery (floating point,
// wide characters, locales) is far more code than KOB's texts need.
//
//   %s   a text; a precision is the most bytes taken from it
//   %c   one byte
//   %d   an int; a precision is the fewest digits written
//   %%   a '%'
//
// Each may have a '-' flag (pad on the right) and a width (pad with spaces
// to that many bytes). Bytes are copied as they are: CP932 stays CP932.
// The seam's platform_format (platform/platform.h) is defined with it.

#ifndef KOB_PLATFORM_FORMAT_TEXT_H_
#define KOB_PLATFORM_FORMAT_TEXT_H_

#include <stdarg.h>
#include <stdint.h>

// Formats into dst, which holds capacity bytes, as vsnprintf does. Returns
// the length of the text, or -1 when it did not fit (dst then holds as much
// as fitted, terminated, when capacity is at least 1).
int16_t format_text(char* dst, uint16_t capacity, const char* format, va_list args);

#endif  // KOB_PLATFORM_FORMAT_TEXT_H_
