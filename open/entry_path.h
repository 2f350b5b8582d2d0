// The path of an entry as it is opened: how long it may be, and the rules
// that decide how it opens.
//
// A path that ends in a backslash names a folder and is widened to "*.*",
// every file in it; a path with a wildcard is expanded into names by the
// host. The rules walk the path character by character (protocol/cp932.h),
// so the second byte of a double-byte character is never taken for a '\',
// '*' or '?'.

#ifndef KOB_OPEN_ENTRY_PATH_H_
#define KOB_OPEN_ENTRY_PATH_H_

#include <stdint.h>

#include "protocol/host_protocol.h"

// A path being opened: the host protocol's longest path and the terminator.
inline constexpr uint16_t kEntryPathSize = kHostPathMax + 1;

// Returns true when the last character of the first length bytes of path is
// a backslash of its own, not the second byte of a double-byte character.
bool ends_with_backslash(const char* path, uint16_t length);

// Appends "*.*" to the NUL-terminated path in place. Returns false, leaving
// path as it was, when the result and its terminator would not fit
// kEntryPathSize bytes. REQUIRES: path is a kEntryPathSize-byte buffer.
bool widen_directory(char* path);

// Returns 1 when text holds a '*' or a '?', else 0.
int16_t has_wildcard(const char* text);

#endif  // KOB_OPEN_ENTRY_PATH_H_
