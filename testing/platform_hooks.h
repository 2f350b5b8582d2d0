// Hooks of the POSIX platform for in-process tests.
//
// Tests drive the core through the real seam, with a few of its inputs under
// their control: a fixed clock, allocations that fail, and the standard
// streams captured instead of written. platform_hooks.cpp, linked into the
// tests and fuzz targets only, takes the place of the runtime that ships.

#ifndef KOB_TESTING_PLATFORM_HOOKS_H_
#define KOB_TESTING_PLATFORM_HOOKS_H_

#include <stdint.h>

#include "platform/platform.h"

// Makes platform_local_time answer *time from now on; null restores the real
// clock.
void platform_test_set_clock(const PlatformTime* time);

// Lets the next `successes` allocations succeed and every one after them
// fail; -1 (the default) lets all succeed.
void platform_test_fail_allocations_after(int successes);

// The number of heap blocks allocated and not yet released.
int platform_test_live_blocks();

// While on, platform_print appends the raw CP932 text to a capture of its
// stream instead of writing it. Turning it on empties both captures.
void platform_test_capture_output(bool on);

// The text captured so far for a stream, NUL-terminated.
const char* platform_test_captured(PlatformStream stream);

#endif  // KOB_TESTING_PLATFORM_HOOKS_H_
