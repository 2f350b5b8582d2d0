// The comment and open mode of one entry line, for tests that judge a line
// as the line rules read it, character by character.

#ifndef KOB_TESTING_ENTRY_COMMENT_H_
#define KOB_TESTING_ENTRY_COMMENT_H_

#include <stdint.h>

// Reads the comment and open mode of an entry line, looking at no more than
// count bytes, as walk_entry_comment does. Writes kOpenReadOnly or
// kOpenNormal into *slot and returns the comment, NUL-terminated, in a buffer
// that holds it until the next call.
char* entry_comment(const char* line, uint16_t count, int16_t* slot);

#endif  // KOB_TESTING_ENTRY_COMMENT_H_
