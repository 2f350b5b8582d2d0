#include "platform/posix/far_posix.h"

#include <string.h>

FarTable FarMap;

namespace {

// The first segment of the near slots: after the null segment and the host's.
constexpr uint16_t kFirstNearSegment = kHostAreaSegment + 1;

const FarRegion* region_of(uint16_t segment) {
    if (segment == kHostAreaSegment) return &FarMap.HostArea;
    if (segment < kFirstNearSegment || segment >= kFirstNearSegment + kNearSlots) return nullptr;
    return &FarMap.NearSlots[segment - kFirstNearSegment];
}

}  // namespace

void far_set_host_area(const void* base, uint32_t size) {
    FarMap.HostArea.Base = static_cast<const uint8_t*>(base);
    FarMap.HostArea.Size = size < kSegmentBytes ? size : kSegmentBytes;
}

const uint8_t* far_resolve(FarPtr p, uint32_t* available) {
    *available = 0;
    const FarRegion* r = region_of(p.Segment);
    if (r == nullptr || r->Base == nullptr || p.Offset >= r->Size) return nullptr;
    // KOB hands out its own objects at offset 0, and how long one is is not
    // known here: a pointer into the middle of one (which only a host at
    // fault gives) addresses nothing, rather than the memory after it.
    if (r != &FarMap.HostArea && p.Offset != 0) return nullptr;
    *available = r->Size - p.Offset;
    return r->Base + p.Offset;
}

FarPtr platform_far_from_near(const void* p) {
    const uint8_t* base = static_cast<const uint8_t*>(p);
    for (uint16_t i = 0; i < kNearSlots; ++i) {
        if (FarMap.NearSlots[i].Base == base) return FarPtr{uint16_t(kFirstNearSegment + i), 0};
    }
    uint16_t slot = FarMap.NextSlot;
    FarMap.NextSlot = (FarMap.NextSlot + 1) % kNearSlots;
    FarMap.NearSlots[slot] = FarRegion{base, kSegmentBytes};
    return FarPtr{uint16_t(kFirstNearSegment + slot), 0};
}

int16_t platform_far_read_word(FarPtr p, uint16_t* out) {
    uint32_t available;
    const uint8_t* at = far_resolve(p, &available);
    *out = 0;
    if (at == nullptr || available < 2) return 1;
    *out = static_cast<uint16_t>(at[0] | (at[1] << 8));
    return 0;
}

int16_t platform_far_copy_text(char* dst, uint16_t capacity, FarPtr p) {
    uint32_t available;
    const uint8_t* at = far_resolve(p, &available);
    if (capacity > 0) dst[0] = '\0';
    if (at == nullptr || capacity == 0) return -1;
    uint32_t limit = available < capacity ? available : capacity;
    const void* nul = memchr(at, '\0', limit);
    if (nul == nullptr) return -1;
    size_t length = static_cast<const uint8_t*>(nul) - at;
    memcpy(dst, at, length + 1);
    return static_cast<int16_t>(length);
}
