// The C library functions that gcc's code calls on DOS: the compiler emits
// calls to memset, memcpy, memmove and memcmp for struct copies and large
// initialisers, and protocol/bytes.h names memchr and strlen as well.
//
// This file is built with -fno-builtin and without loop-to-call
// transformations, so that these loops do not become calls to themselves.

#include <stddef.h>

extern "C" {

void* memset(void* dst, int value, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(dst);
    while (count-- > 0) *d++ = static_cast<unsigned char>(value);
    return dst;
}

void* memcpy(void* dst, const void* src, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    while (count-- > 0) *d++ = *s++;
    return dst;
}

void* memmove(void* dst, const void* src, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    if (d <= s) return memcpy(dst, src, count);
    while (count-- > 0) d[count] = s[count];
    return dst;
}

int memcmp(const void* a, const void* b, size_t count) {
    const unsigned char* p = static_cast<const unsigned char*>(a);
    const unsigned char* q = static_cast<const unsigned char*>(b);
    for (; count > 0; --count, ++p, ++q) {
        if (*p != *q) return *p < *q ? -1 : 1;
    }
    return 0;
}

void* memchr(const void* p, int value, size_t count) {
    const unsigned char* s = static_cast<const unsigned char*>(p);
    for (; count > 0; --count, ++s) {
        if (*s == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(s);
    }
    return nullptr;
}

size_t strlen(const char* text) {
    const char* p = text;
    while (*p != '\0') ++p;
    return static_cast<size_t>(p - text);
}
}
