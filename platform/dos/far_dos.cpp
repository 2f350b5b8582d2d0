// Far pointers on DOS address real memory: KOB's own objects are offsets in
// its one segment, and the host's answers are read with dos_far_byte.

#include "platform/dos/int21_dos.h"
#include "platform/platform.h"

FarPtr platform_far_from_near(const void* p) {
    return FarPtr{dos_segment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p))};
}

int16_t platform_far_read_word(FarPtr p, uint16_t* out) {
    *out = 0;
    // The word must not wrap past the end of its segment.
    if (p.Offset == 0xFFFF) return 1;
    *out = static_cast<uint16_t>(dos_far_byte(p.Segment, p.Offset) | (dos_far_byte(p.Segment, p.Offset + 1) << 8));
    return 0;
}

int16_t platform_far_copy_text(char* dst, uint16_t capacity, FarPtr p) {
    if (capacity > 0) dst[0] = '\0';
    for (uint16_t i = 0; i < capacity; ++i) {
        uint32_t offset = uint32_t{p.Offset} + i;
        // A text that runs past the end of its segment is not readable.
        if (offset > 0xFFFF) break;
        dst[i] = static_cast<char>(dos_far_byte(p.Segment, static_cast<uint16_t>(offset)));
        if (dst[i] == '\0') return static_cast<int16_t>(i);
    }
    if (capacity > 0) dst[0] = '\0';
    return -1;
}
