// The POSIX side's runtime in the programs that ship: the real streams, the C
// heap and the real clock. Tests link testing/platform_hooks.cpp instead.

#include <stdlib.h>

#include "platform/platform.h"
#include "platform/posix/runtime_posix.h"

bool posix_emit(PlatformStream stream, const char* text, size_t length) {
    return posix_write_stream(stream, text, length);
}

void* platform_alloc(uint16_t size) { return malloc(size > 0 ? size : 1); }

void platform_free(void* block) { free(block); }

void platform_local_time(PlatformTime* out) { posix_read_clock(out); }
