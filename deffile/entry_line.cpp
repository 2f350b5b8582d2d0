#include "deffile/entry_line.h"

#include "base/run_state.h"
#include "platform/bytes.h"

namespace {

// The byte whose presence right before the first ';' opens an entry in
// kOpenReadOnly.
constexpr char kReadOnlyMarker = 'R';

// The bytes that end a path token; NUL ends it as well.
bool ends_token(char b) {
    return b == ' ' || b == '\t' || b == ';' || b == '\r';
}

// The bytes that end an entry line's comment.
bool ends_comment(char b) {
    return b == '\0' || b == '\r' || b == '\n';
}

}  // namespace

void load_line_buffer(const char* record, uint16_t length) {
    if (length >= kLineBufferSize) length = kLineBufferSize - 1;
    bytes_set(RunState.LineBuffer, 0, kLineBufferSize);
    bytes_copy(RunState.LineBuffer, record, length);
}

int16_t is_entry_line(const char* text) {
    char b = text[0];
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

uint16_t token_length(const char* text) {
    uint16_t n = 0;
    while (text[n] != '\0' && !ends_token(text[n])) ++n;
    return n;
}

char* entry_comment(const char* line, uint16_t count, int16_t* slot) {
    char* comment = RunState.CommentText;
    bytes_set(comment, 0, kCommentTextSize);
    *slot = kOpenNormal;
    bool in_comment = false;
    char previous = '\0';
    uint16_t length = 0;
    for (uint16_t at = 0; at < count && !ends_comment(line[at]); ++at) {
        char b = line[at];
        if (in_comment) {
            // A longer comment is cut: it names no file, so nothing is lost.
            if (length < kCommentTextSize - 1) comment[length++] = b;
        } else if (b == ';') {
            in_comment = true;
            if (previous == kReadOnlyMarker) *slot = kOpenReadOnly;
        }
        previous = b;
    }
    return comment;
}
