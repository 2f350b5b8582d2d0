// The limits of KOB's program, in one place.
//
// KOB keeps its state in fixed tables and buffers, sized for the DOS program
// it is. Every size below counts bytes unless it says otherwise, and a buffer
// size includes the text's terminating NUL. The limits of the text library
// are its own: a line, a path token and a comment in deffile/line_limits.h,
// an entry's path in open/entry_path.h.

#ifndef KOB_BASE_LIMITS_H_
#define KOB_BASE_LIMITS_H_

#include <stdint.h>

#include "deffile/line_limits.h"
#include "open/entry_path.h"
#include "protocol/menu_record.h"

// Drive letters A to Z; a drive index counts from 0 (= A).
inline constexpr uint16_t kMaxDrives = 26;

// Items one menu can hold; an item index counts from 0, a menu position from 1.
inline constexpr uint16_t kMaxItems = 100;

// Argument zero with its extension replaced by "def", and the terminator.
inline constexpr uint16_t kDefinitionPathSize = 80;

// The menu text with its terminator.
inline constexpr uint16_t kMenuBufferSize = 8000;

// The path column of a menu item, kPathColumnWidth, is the host protocol's:
// see protocol/menu_record.h.

// The missing-file message: its own 36 bytes around the longest path (255
// bytes), and the terminator, so that the whole path is always shown.
inline constexpr uint16_t kMissingFileTextBytes = 36;
inline constexpr uint16_t kTextBufferSize = kEntryPathSize + kMissingFileTextBytes;

#endif  // KOB_BASE_LIMITS_H_
