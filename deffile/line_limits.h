// The limits of the definition file's text, in one place.
//
// The definition file is read a line at a time into fixed buffers; these are
// their sizes, and the longest path token and comment a line may give. Every
// size counts bytes, and a buffer size includes the text's terminating NUL.

#ifndef KOB_DEFFILE_LINE_LIMITS_H_
#define KOB_DEFFILE_LINE_LIMITS_H_

#include <stdint.h>

#include "platform/platform.h"

// A definition-file line is read at most 255 bytes at a time: a line buffer
// holds those bytes and the terminator.
inline constexpr uint16_t kLineBufferSize = 256;
static_assert(kLineBufferSize <= kPlatformRecordLimit, "the platform reads a line in one record");

// The longest path token an entry line may have: it must fit the 80-byte title
// buffer of a menu item with its terminator.
inline constexpr uint16_t kPathTokenMax = 79;

// The longest comment kept for an item: 127 bytes and the terminator.
inline constexpr uint16_t kCommentTextSize = 128;

// The value word of the "DispMode" directive: 15 bytes and the terminator.
inline constexpr uint16_t kValueWordSize = 16;

#endif  // KOB_DEFFILE_LINE_LIMITS_H_
