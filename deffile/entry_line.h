// Entry lines of the definition file, and the line rules every reader uses.
//
// A definition file is plain CP932 text read in binary mode, at most 255
// bytes at a time (a longer line is read as several). A line whose first byte
// is an ASCII letter is an entry line: the drive letter, a path token up to
// the first blank, TAB, ';' or CR, and after the first ';' a comment. An
// upper-case 'R' right before that ';' opens the entry in mode 2.

#ifndef KOB_DEFFILE_ENTRY_LINE_H_
#define KOB_DEFFILE_ENTRY_LINE_H_

#include <stdint.h>

#include "protocol/host_protocol.h"

// Puts a line record (from platform_file_next_record, length bytes) into
// LineBuffer: clears all of LineBuffer, then copies the record. The line
// text is what comes before the record's first NUL.
// REQUIRES: length < kLineBufferSize.
void load_line_buffer(const char* record, uint16_t length);

// Returns 1 when text's first byte makes it an entry line (an ASCII letter).
int16_t is_entry_line(const char* text);

// Returns the number of bytes before the first NUL, blank, TAB, ';' or CR. An
// LF is counted like any other byte.
uint16_t token_length(const char* text);

// Reads the comment and open mode of an entry line, looking at no more than
// count bytes. Writes kOpenReadOnly or kOpenNormal into *slot and returns
// CommentText, which holds the comment (cut to fit) until the next call.
char* entry_comment(const char* line, uint16_t count, int16_t* slot);

#endif  // KOB_DEFFILE_ENTRY_LINE_H_
