// A glance at a local file: what it is, how big, when it changed, and the
// first lines of its text, read without side effects.
//
// The preview looks at the file Enter would open before anything opens it.
// Looking must change nothing and wait for nothing: the file is reached
// with O_PATH, which opens no file, and read only when that handle shows a
// regular file; it is then opened again through that same handle, so a
// FIFO or a device put in its place meanwhile is never opened. At most
// kGlanceReadBytes are read. The text is taken as UTF-8 when it is that,
// else as CP932 when it is that, and its lines are escaped as messages are,
// so that a control character in a file cannot drive the terminal. A file
// that holds a NUL is binary: only its size is told.

#ifndef KOB_KOB_HOST_PREVIEW_FILE_GLANCE_H_
#define KOB_KOB_HOST_PREVIEW_FILE_GLANCE_H_

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include <string>
#include <string_view>
#include <vector>

// The most bytes of a file that a glance reads: 64 KB.
inline constexpr size_t kGlanceReadBytes = 64 * 1024;

// The most bytes of one line of text that a glance keeps, before escaping:
// more than any pane is wide.
inline constexpr size_t kGlanceLineBytes = 512;

// Columns between tab stops when a line's TABs are turned into blanks.
inline constexpr size_t kGlanceTabStop = 8;

// How the text of a file was read.
enum class GlanceText : uint8_t {
    Utf8,    // UTF-8 (ASCII included)
    Cp932,   // CP932, not UTF-8
    Other,   // neither: shown as UTF-8, each byte that is not escaped
    Binary,  // it holds a NUL: no lines
    Unread,  // it could not be read (Error says why): no lines
};

// What a glance saw of one regular file.
struct FileGlance {
    uint64_t Size = 0;
    struct timespec Modified = {};
    GlanceText Text = GlanceText::Unread;
    std::vector<std::string> Lines = {};  // UTF-8, escaped as messages are
    bool More = false;                    // the file holds text past the lines kept
    int Error = 0;                        // errno, for Unread
};

// Looks at the regular file at path and keeps at most max_lines of its
// first lines. Returns false, reading nothing, when path is not a regular
// file (or is no longer one when it is opened).
bool glance_file(const std::string& path, size_t max_lines, FileGlance* out);

// The text of bytes (the first bytes of a file, cut at kGlanceReadBytes when
// cut is true) as lines: how it reads, and at most max_lines lines, each
// without its CR LF or LF, TABs turned into blanks, kept to kGlanceLineBytes
// and escaped. More is set when the bytes hold more than those lines.
void glance_text(std::string_view bytes, bool cut, size_t max_lines, FileGlance* out);

#endif  // KOB_KOB_HOST_PREVIEW_FILE_GLANCE_H_
