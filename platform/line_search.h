// The search for the next line a reader wants, in a block of a file's bytes.
//
// Every platform's file input passes over unwanted lines with it
// (platform_file_skip_to_line). The build chooses its implementation: SSE2
// sixteen bytes at a time on x86-64 (line_search_sse2.cpp), a byte at a time
// on DOS and elsewhere (line_search_portable.cpp). Both find the same line.

#ifndef KOB_PLATFORM_LINE_SEARCH_H_
#define KOB_PLATFORM_LINE_SEARCH_H_

#include "platform/platform.h"

// Returns true when starts names b as the first byte of a line it wants.
inline bool line_starts_take(const PlatformLineStarts* starts, char b) {
    if (b == starts->Bytes[0] || b == starts->Bytes[1] || b == starts->Bytes[2]) return true;
    return starts->Letters != 0 && ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'));
}

// Returns the first byte among [from, end) that starts a line and that
// starts takes, or null when there is none. A byte starts a line when the
// byte before it is an LF; the first byte, from, does when at_line_start.
const char* line_search_find(const char* from, const char* end, bool at_line_start,
                             const PlatformLineStarts* starts);

#endif  // KOB_PLATFORM_LINE_SEARCH_H_
