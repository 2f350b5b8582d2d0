// Entry lines of the definition file, and the line rules every reader uses.
//
// A definition file is plain CP932 text read in binary mode. A line is its
// first 255 bytes; the rest of a longer line, up to its LF, belongs to it and
// is never judged. A line whose first byte is an ASCII letter is an entry
// line: the drive letter, a path token up to the first blank, TAB, ';', CR or
// LF, and after the first ';' a comment. An 'R' that is a character of its
// own right before that ';' opens the entry in mode 2. Every rule walks the
// line character by character (protocol/cp932.h), so the second byte of a
// double-byte character is never taken for a byte of its own.

#ifndef KOB_DEFFILE_ENTRY_LINE_H_
#define KOB_DEFFILE_ENTRY_LINE_H_

#include <stdint.h>

#include "deffile/line_limits.h"
#include "protocol/host_protocol.h"

// Reads the next line of a definition file opened with platform_file_open:
// at most kLineBufferSize - 1 bytes, up to and including its LF. The rest of
// a longer line is read past, up to and including its LF, so that no piece of
// it is ever judged as a line. Returns the line's first byte and writes its
// length into *length (0 when nothing was left). The bytes are not
// NUL-terminated; they lie in the reader's block, or in line_buffer
// (kLineBufferSize bytes) when the line was longer, and stay valid until the
// next read.
const char* read_line(int16_t file, char* line_buffer, uint16_t* length);

// Returns 1 when a NUL stands in a line record (length bytes) before its CR
// or LF: every rule would stop at it, so the entry it holds would be cut.
int16_t holds_nul(const char* record, uint16_t length);

// Puts a line record (from platform_file_next_record, length bytes) into
// line_buffer (kLineBufferSize bytes): clears all of it, then copies the
// record. The line text is what comes before the record's first NUL. The
// record may lie in line_buffer itself (from read_line).
void load_line_buffer(char* line_buffer, const char* record, uint16_t length);

// Returns 1 when text's first byte makes it an entry line (an ASCII letter).
int16_t is_entry_line(const char* text);

// Returns the number of bytes before the first NUL, blank, TAB, ';', CR or LF.
uint16_t token_length(const char* text);

// The same among the first count bytes of text: count when none ends it.
uint16_t token_length_within(const char* text, uint16_t count);

// The comment of an entry line: Length bytes at Text, not NUL-terminated.
struct EntryComment {
    const char* Text;
    uint16_t Length;
};

// Reads the comment and open mode of an entry line, character by character,
// looking at no more than count bytes: the text ends at the first NUL, CR or
// LF, and the comment runs from after its first ';'. The comment is copied
// into comment_text (kCommentTextSize bytes, left without a terminator):
// whole characters only, cut after the last one that fits, and without a
// lead byte whose second byte lies past count. Returns kOpenReadOnly when an
// 'R' that is a character of its own stands right before that ';', else
// kOpenNormal, and writes the comment's place into *comment.
int16_t walk_entry_comment(const char* line, uint16_t count, char* comment_text, EntryComment* comment);

// Reads the comment and open mode of an entry line record as
// walk_entry_comment does, but leaves a comment that stands whole in the
// record where it lies; any other comment is put into comment_text
// (kCommentTextSize bytes). Returns kOpenReadOnly or kOpenNormal and writes
// the comment's place into *comment, good while the record and comment_text
// are.
// REQUIRES: record is a line from read_line (an LF can only be its last
// byte) that holds_nul passes (a NUL can only come after its CR or LF), and
// token is token_length_within(record, length): the comment's ';' and the
// text's end are looked for past the token only.
int16_t find_record_comment(const char* record, uint16_t length, uint16_t token, char* comment_text,
                            EntryComment* comment);

#endif  // KOB_DEFFILE_ENTRY_LINE_H_
