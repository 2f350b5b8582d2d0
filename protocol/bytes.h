// Byte and text primitives for the freestanding core and its hosts.
//
// The core includes no C library header. These wrappers name the compiler's
// builtins, which become inline code or calls to memset, memcpy, memcmp,
// memchr and strlen; every platform's runtime supplies those five.

#ifndef KOB_PROTOCOL_BYTES_H_
#define KOB_PROTOCOL_BYTES_H_

#include <stddef.h>
#include <stdint.h>

// Sets count bytes at dst to value.
inline void bytes_set(void* dst, uint8_t value, size_t count) {
    __builtin_memset(dst, value, count);
}

// The piece bytes_clear clears at a time.
inline constexpr size_t kClearPieceBytes = 64;

// Sets count bytes at dst to 0. REQUIRES: count is a multiple of
// kClearPieceBytes. For the buffers cleared once a line: a piece of a known
// size is a few wide stores, where one clear of some hundred bytes becomes a
// string instruction that is slow to start.
inline void bytes_clear(void* dst, size_t count) {
    char* p = static_cast<char*>(dst);
    for (size_t at = 0; at < count; at += kClearPieceBytes) __builtin_memset(p + at, 0, kClearPieceBytes);
}

// Copies count bytes from src to dst. REQUIRES: the two do not overlap.
inline void bytes_copy(void* dst, const void* src, size_t count) {
    __builtin_memcpy(dst, src, count);
}

// Returns 1 when the first count bytes of a and b are equal, else 0.
inline int bytes_equal(const void* a, const void* b, size_t count) {
    return __builtin_memcmp(a, b, count) == 0;
}

// Returns the first byte equal to value among count bytes at p, or null.
inline const char* bytes_find(const char* p, char value, size_t count) {
    return static_cast<const char*>(__builtin_memchr(p, value, count));
}

// Returns the length of a NUL-terminated text.
inline size_t text_length(const char* text) { return __builtin_strlen(text); }

#endif  // KOB_PROTOCOL_BYTES_H_
