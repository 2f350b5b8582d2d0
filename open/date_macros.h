// Date macros in entry paths.
//
// "$y" stands for the year (4 digits) and "$m", "$d", "$h", "$n", "$c" for
// month, day, hour, minute and second (2 digits each), all from one reading
// of the local clock per path.

#ifndef KOB_OPEN_DATE_MACROS_H_
#define KOB_OPEN_DATE_MACROS_H_

// The fields of one reading of the clock, at fixed places: year at 0 to 3,
// month at 5 to 6 (NUL at 7), day at 8 to 9, hour at 11 to 12, minute at 14
// to 15, second at 17 to 18.
struct DateStamp {
    char Text[20];
};

// Fills stamp from the local clock, through its 24-character text form
// ("Mon Mar 07 09:05:02 1994").
void fill_date_stamp(DateStamp* stamp);

// Replaces the date macros of path in place. '$' arms a macro and a second
// '$' keeps it armed; any other byte after '$' is dropped with it, and so is a
// '$' at the end. A path of kMacroSourceSize bytes or more is left as it is,
// since a cut path would name another file.
// REQUIRES: path is a writable kEntryPathSize-byte buffer.
void expand_date_macros(char* path);

#endif  // KOB_OPEN_DATE_MACROS_H_
