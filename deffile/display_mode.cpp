#include "deffile/display_mode.h"

#include "kob_texts.h"
#include "protocol/bytes.h"

namespace {

// Only the first bytes of the value word decide: «Merged» selects it too.
constexpr size_t kMergeLength = sizeof kTextMergeValue - 1;

// The bytes that end the value word, inside quotes as well as outside.
bool ends_word(char b) {
    return b == '\0' || b == '\n' || b == '\r' || b == ';' || b == ':';
}

}  // namespace

bool selects_merged_menu(const char* line) {
    // The value word starts right after the directive, whatever follows it.
    if (!bytes_equal(line, kTextDispModeDirective, kDispModeDirectiveLength)) return false;
    char word[kValueWordSize];
    parse_word(word, line + kDispModeDirectiveLength);
    return bytes_equal(word, kTextMergeValue, kMergeLength);
}

void parse_word(char* field, const char* text) {
    bool quoted = false;
    bool seen = false;
    size_t length = 0;
    for (const char* p = text; !ends_word(*p); ++p) {
        char b = *p;
        if (b == '"') {
            quoted = !quoted;
            continue;
        }
        bool blank = b == ' ' || b == '\t';
        if (blank && !quoted) {
            if (seen) break;
            continue;
        }
        if (!blank) seen = true;
        // A longer word is cut: only its first bytes decide anything.
        if (length < kValueWordSize - 1) field[length++] = b;
    }
    field[length] = '\0';
}
