// The POSIX side's own seam: the few things a test replaces.
//
// The programs that ship link runtime_posix.cpp, which writes to the real
// streams, allocates from the C heap and reads the real clock. The tests and
// fuzz targets link testing/platform_hooks.cpp instead, which can capture
// the streams, fail allocations and fix the clock. The rest of the POSIX side
// is the same in both.

#ifndef KOB_PLATFORM_POSIX_RUNTIME_POSIX_H_
#define KOB_PLATFORM_POSIX_RUNTIME_POSIX_H_

#include <stddef.h>

#include "platform/platform.h"

// Hands a formatted CP932 text to a stream. Returns false when it could not
// be written. Defined by runtime_posix.cpp, or by the tests' hooks.
bool posix_emit(PlatformStream stream, const char* text, size_t length);

// Writes a CP932 text to the real stream, converted to the terminal's
// encoding. Returns false when it could not be written.
bool posix_write_stream(PlatformStream stream, const char* text, size_t length);

// Reads the real clock as local time.
void posix_read_clock(PlatformTime* out);

#endif  // KOB_PLATFORM_POSIX_RUNTIME_POSIX_H_
