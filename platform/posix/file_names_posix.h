// The POSIX side of the seam: KOB's paths and the file system's names.
//
// Every path KOB handles is CP932, on this platform as on DOS. The file
// system's names are UTF-8 bytes here, so argument zero is converted to
// CP932 before KOB sees it, and a path KOB derived from it is converted back
// when a file is opened. A program path that CP932 cannot write exactly
// (a character it lacks, or bytes that are no UTF-8) keeps its bytes, and so
// do the paths derived from it.

#ifndef KOB_PLATFORM_POSIX_FILE_NAMES_POSIX_H_
#define KOB_PLATFORM_POSIX_FILE_NAMES_POSIX_H_

#include <stddef.h>

// Returns the CP932 form of the program's path, argument zero: a converted
// copy that lives until the next call, or program itself when it is ASCII or
// CP932 cannot write it exactly. Records which, for posix_native_path.
const char* posix_program_path(const char* program);

// Writes the file system's name for a path KOB derived into native, which
// holds capacity bytes: converted back to UTF-8 when the program path was
// converted, else the same bytes. Returns false when it does not fit or does
// not convert.
bool posix_native_path(const char* path, char* native, size_t capacity);

#endif  // KOB_PLATFORM_POSIX_FILE_NAMES_POSIX_H_
