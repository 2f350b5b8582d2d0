// Far pointers on a flat machine: a small table of segments.
//
// On DOS a far pointer addresses real memory. Here each segment number names
// a region of the process's memory: KOB's own objects get a segment when they
// are passed to the host, and the host's answers (the file list) live in one
// region of their own. An offset is checked against its region's size, so a
// host answer can never make KOB read outside it. The link to kob-host and
// the in-process fake host use this header; the core sees only platform.h.

#ifndef KOB_PLATFORM_POSIX_FAR_POSIX_H_
#define KOB_PLATFORM_POSIX_FAR_POSIX_H_

#include <stdint.h>

#include "platform/platform.h"

// The segment of the host's own region, where it leaves its file lists.
inline constexpr uint16_t kHostAreaSegment = 1;

// Makes the host region the size bytes at base (at most 65536). Far pointers
// with kHostAreaSegment address it from then on.
void far_set_host_area(const void* base, uint32_t size);

// Resolves p to memory. Returns the address and writes the number of bytes
// readable from there into *available; returns null (and 0) for a segment or
// offset that addresses nothing.
const uint8_t* far_resolve(FarPtr p, uint32_t* available);

// Segments of KOB's own objects are handed out in turn from this many slots;
// a pointer stays valid until that many other objects have been passed.
inline constexpr uint16_t kNearSlots = 64;

// A region of memory that a segment number names.
struct FarRegion {
    const uint8_t* Base;
    uint32_t Size;
};

// The far table: the host's region, the slots of KOB's own objects and the
// slot handed out next. Only this file's functions write it; a test that
// starts a run afresh puts it back to its load state (testing/far_table.h).
struct FarTable {
    FarRegion HostArea;
    FarRegion NearSlots[kNearSlots];
    uint16_t NextSlot;
};
extern FarTable FarMap;

#endif  // KOB_PLATFORM_POSIX_FAR_POSIX_H_
