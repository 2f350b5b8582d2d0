// The platform seam: everything KOB's core needs from the world outside it.
//
// KOB is a DOS program. Its core (driver/, menu/, open/, deffile/, host/,
// base/) is plain freestanding C++ and reaches DOS, the resident host, files,
// the standard streams, the heap and the clock only through this header.
// Every platform implements all of it: platform/posix/ on this machine, where
// the INT 21h vector leads to kob-host through a socket, and platform/dos/
// in KOB.COM, which issues a real INT 21h.
//
// Results are small integer codes; nothing here throws.

#ifndef KOB_PLATFORM_PLATFORM_H_
#define KOB_PLATFORM_PLATFORM_H_

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "protocol/dos_regs.h"

// ---------------------------------------------------------------------------
// INT 21h (DosRegs and Int21Handler are in protocol/dos_regs.h)

// Issues INT 21h with the given registers; they hold the answer on return.
void platform_int21(DosRegs* regs);

// Points the INT 21h vector at a handler and returns the one it replaces.
// Tests hook it with an in-process fake host.
Int21Handler platform_set_int21(Int21Handler handler);

// ---------------------------------------------------------------------------
// Far pointers (FarPtr is in protocol/dos_regs.h)

// The far pointer that addresses p, one of KOB's own objects, so that it can
// be passed in a segment register and an offset register.
FarPtr platform_far_from_near(const void* p);

// Reads the 16-bit little-endian word at p into *out. Returns 0, or 1 when p
// does not address two readable bytes (*out is then 0).
int16_t platform_far_read_word(FarPtr p, uint16_t* out);

// Copies the NUL-terminated text at p into dst, which holds capacity bytes,
// terminator included. Returns the text's length, or -1 when the text is not
// readable or does not fit (dst then holds an empty text).
int16_t platform_far_copy_text(char* dst, uint16_t capacity, FarPtr p);

// ---------------------------------------------------------------------------
// File input: binary mode, one line record at a time.

// Opens path for reading in binary mode. Returns a handle of 0 or more, or -1
// when the file cannot be opened.
int16_t platform_file_open(const char* path);

// The largest limit a caller may give platform_file_next_record.
inline constexpr uint16_t kPlatformRecordLimit = 256;

// Reads the next record of a file: the bytes that stdio's fgets would read
// into a buffer of limit bytes. That is at most limit - 1 bytes, up to and
// including the next LF, or to the end of the file. Bytes are not translated,
// and a NUL byte is a byte like any other. Returns the record's first byte and
// writes its length into *length (0 when nothing was left). The bytes are not
// NUL-terminated and stay valid until the next call on the handle. A read
// that reaches the end of the file, or fails, sets the end-of-file indicator.
// REQUIRES: 2 <= limit <= kPlatformRecordLimit.
const char* platform_file_next_record(int16_t handle, uint16_t limit, uint16_t* length);

// The lines platform_file_skip_to_line stops at, by their first byte: one of
// Bytes, or any ASCII letter ('A' to 'Z', 'a' to 'z') when Letters is 1. A
// set of fewer than three bytes repeats one of them.
struct PlatformLineStarts {
    char Bytes[3];
    uint8_t Letters;
};

// Moves past the lines whose first byte starts does not name, to the start
// of the next line whose first byte it names, or to the end of the file. A
// line ends after its LF; the reader must stand at the start of one, as it
// does after a whole line was read. The next record read is then that
// line's first. This is a search, not a read of every record: a reader that
// wants few of the lines (the entries of one drive, a directive) passes over
// the others at the speed of a search.
void platform_file_skip_to_line(int16_t handle, const PlatformLineStarts* starts);

// Returns 1 once a read of the handle has reached the end of the file, else 0.
int16_t platform_file_eof(int16_t handle);

// Closes a handle from platform_file_open.
void platform_file_close(int16_t handle);

// ---------------------------------------------------------------------------
// Formatted printing. The conversions KOB uses are %s, %c and %d with a '-'
// flag, a width and a precision, and %%.

// Formats into dst, which holds capacity bytes. Returns the length of the
// text, or -1 when it did not fit (dst then holds as much as fitted).
int16_t platform_format(char* dst, uint16_t capacity, const char* format, ...);

// The two standard streams.
enum PlatformStream : uint8_t { kStandardOutput = 1, kStandardError = 2 };

// Formats CP932 text and writes it to a standard stream, converted to the
// stream's character set. Returns 0, or 1 when it could not be written.
int16_t platform_print(PlatformStream stream, const char* format, ...);

// ---------------------------------------------------------------------------
// Heap

// Allocates a block of size bytes. Returns it, or null when there is no room.
void* platform_alloc(uint16_t size);

// Releases a block from platform_alloc; null is allowed.
void platform_free(void* block);

// ---------------------------------------------------------------------------
// Clock

// A local date and time as the system clock gives it.
struct PlatformTime {
    uint16_t Year;     // e.g. 1994
    uint8_t Month;     // 1 to 12
    uint8_t Day;       // 1 to 31
    uint8_t Weekday;   // 0 = Sunday to 6 = Saturday
    uint8_t Hour;      // 0 to 23
    uint8_t Minute;    // 0 to 59
    uint8_t Second;    // 0 to 59
};

// Reads the current local date and time.
void platform_local_time(PlatformTime* out);

#endif  // KOB_PLATFORM_PLATFORM_H_
