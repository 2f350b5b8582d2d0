// KOB's fixed limits, in one place.
//
// KOB keeps all of its state in fixed tables and buffers, sized for the DOS
// program it is. Every size below counts bytes unless it says otherwise, and a
// buffer size includes the text's terminating NUL.

#ifndef KOB_BASE_LIMITS_H_
#define KOB_BASE_LIMITS_H_

#include <stdint.h>

#include "platform/platform.h"
#include "protocol/host_protocol.h"
#include "protocol/menu_record.h"

// Drive letters A to Z; a drive index counts from 0 (= A).
inline constexpr uint16_t kMaxDrives = 26;

// Items one menu can hold; an item index counts from 0, a menu position from 1.
inline constexpr uint16_t kMaxItems = 100;

// A definition-file line is read at most 255 bytes at a time: LineBuffer holds
// those bytes and the terminator.
inline constexpr uint16_t kLineBufferSize = 256;
static_assert(kLineBufferSize <= kPlatformRecordLimit, "the platform reads a line in one record");

// Argument zero with its extension replaced by "def", and the terminator.
inline constexpr uint16_t kDefinitionPathSize = 80;

// A path being opened: the host protocol's longest path and the terminator.
inline constexpr uint16_t kEntryPathSize = kHostPathMax + 1;

// The longest path token an entry line may have: it must fit the 80-byte title
// buffer of a menu item with its terminator.
inline constexpr uint16_t kPathTokenMax = 79;

// The longest comment kept for an item: 127 bytes and the terminator.
inline constexpr uint16_t kCommentTextSize = 128;

// The copy of a path whose date macros are being expanded: 127 bytes and NUL.
inline constexpr uint16_t kMacroSourceSize = 128;

// The value word of the "DispMode" directive: 15 bytes and the terminator.
inline constexpr uint16_t kValueWordSize = 16;

// The menu text with its terminator.
inline constexpr uint16_t kMenuBufferSize = 8000;

// The path column of a menu item, kPathColumnWidth, is the host protocol's:
// see protocol/menu_record.h.

// The missing-file message: its own 36 bytes around the longest path (255
// bytes), and the terminator, so that the whole path is always shown.
inline constexpr uint16_t kMissingFileTextBytes = 36;
inline constexpr uint16_t kTextBufferSize = kEntryPathSize + kMissingFileTextBytes;

#endif  // KOB_BASE_LIMITS_H_
