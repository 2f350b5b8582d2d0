// The POSIX side's runtime as the tests and fuzz targets link it: the streams
// can be captured, allocations made to fail and counted, and the clock fixed.
// The programs that ship link platform/posix/runtime_posix.cpp instead.

#include "testing/platform_hooks.h"

#include <stdlib.h>
#include <string.h>

#include "platform/posix/runtime_posix.h"

namespace {

// What tests capture of each stream.
constexpr size_t kCaptureBytes = 8192;

struct Capture {
    size_t Length;
    char Text[kCaptureBytes];
};

bool Capturing = false;
Capture Captured[3];

int AllocationsLeft = -1;
int LiveBlocks = 0;
bool FixedClock = false;
PlatformTime Clock;

void capture(Capture* c, const char* text, size_t length) {
    size_t room = kCaptureBytes - 1 - c->Length;
    if (length > room) length = room;
    memcpy(c->Text + c->Length, text, length);
    c->Length += length;
    c->Text[c->Length] = '\0';
}

}  // namespace

bool posix_emit(PlatformStream stream, const char* text, size_t length) {
    if (!Capturing) return posix_write_stream(stream, text, length);
    capture(&Captured[stream], text, length);
    return true;
}

void* platform_alloc(uint16_t size) {
    if (AllocationsLeft == 0) return nullptr;
    if (AllocationsLeft > 0) --AllocationsLeft;
    void* block = malloc(size > 0 ? size : 1);
    if (block != nullptr) ++LiveBlocks;
    return block;
}

void platform_free(void* block) {
    if (block == nullptr) return;
    --LiveBlocks;
    free(block);
}

void platform_local_time(PlatformTime* out) {
    if (FixedClock) {
        *out = Clock;
        return;
    }
    posix_read_clock(out);
}

void platform_test_set_clock(const PlatformTime* time) {
    FixedClock = time != nullptr;
    if (time != nullptr) Clock = *time;
}

void platform_test_fail_allocations_after(int successes) { AllocationsLeft = successes; }

int platform_test_live_blocks() { return LiveBlocks; }

void platform_test_capture_output(bool on) {
    Capturing = on;
    for (Capture& c : Captured) {
        c.Length = 0;
        c.Text[0] = '\0';
    }
}

const char* platform_test_captured(PlatformStream stream) { return Captured[stream].Text; }
