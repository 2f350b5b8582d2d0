// The search for a wanted line, a byte at a time: for DOS, and for any
// machine without SSE2.

#include "platform/line_search.h"

const char* line_search_find(const char* from, const char* end, bool at_line_start,
                             const PlatformLineStarts* starts) {
    for (const char* p = from; p < end; ++p) {
        if (at_line_start && line_starts_take(starts, *p)) return p;
        at_line_start = *p == '\n';
    }
    return nullptr;
}
