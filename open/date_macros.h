// Date macros in entry paths.
//
// "$y" stands for the year (4 digits) and "$m", "$d", "$h", "$n", "$c" for
// month, day, hour, minute and second (2 digits each), all from one reading
// of the clock, taken by the caller and handed over as a DateStamp. The
// functions touch nothing but what they are given, so KOB and its hosts
// expand a path the same way.

#ifndef KOB_OPEN_DATE_MACROS_H_
#define KOB_OPEN_DATE_MACROS_H_

#include <stdint.h>

#include "open/entry_path.h"
#include "platform/platform.h"

// The fields of one reading of the clock, at fixed places: year at 0 to 3,
// month at 5 to 6 (NUL at 7), day at 8 to 9, hour at 11 to 12, minute at 14
// to 15, second at 17 to 18.
struct DateStamp {
    char Text[20];
};

// The paths whose macros are expanded are shorter than this: 127 bytes, and
// the terminator. Each "$y" turns two bytes into four and every other macro
// keeps its length, so such a path, expanded, still fits kEntryPathSize.
inline constexpr uint16_t kMacroPathSize = 128;
static_assert(2 * (kMacroPathSize - 1) + 1 <= kEntryPathSize, "an expanded path fits kEntryPathSize");

// Fills stamp from the reading now, through its 24-character text form
// ("Mon Mar 07 09:05:02 1994"). Every field is kept to its width, so the
// places hold whatever the reading says; an unknown month is "00".
void date_stamp_of(const PlatformTime* now, DateStamp* stamp);

// Writes path into out with its date macros replaced by stamp's fields. '$'
// arms a macro and a second '$' keeps it armed; any other character after
// '$' is dropped with it, a double-byte one whole, and so is a '$' at the
// end; a '\', '*' or '?' after it stays, so that the path keeps its folders
// and its pattern. A path of kMacroPathSize bytes or more is copied as it is,
// since a cut path would name another file.
// REQUIRES: path is NUL-terminated and shorter than kEntryPathSize; out holds
// kEntryPathSize bytes and does not overlap path.
void expand_date_macros(const char* path, const DateStamp* stamp, char* out);

#endif  // KOB_OPEN_DATE_MACROS_H_
