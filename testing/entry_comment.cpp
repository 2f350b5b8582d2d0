/*
 * Has walk_entry_comment fill one static buffer, then ends the text at the length it found.
 */
#include "testing/entry_comment.h"

#include "deffile/entry_line.h"

namespace {

char CommentText[kCommentTextSize];

}  // namespace

char* entry_comment(const char* line, uint16_t count, int16_t* slot) {
    EntryComment found;
    *slot = walk_entry_comment(line, count, CommentText, &found);
    CommentText[found.Length] = '\0';
    return CommentText;
}
