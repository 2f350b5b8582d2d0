#include "deffile/display_mode.h"

#include "base/run_state.h"
#include "deffile/entry_line.h"
#include "host/host_calls.h"
#include "kob_texts.h"
#include "platform/platform.h"
#include "protocol/bytes.h"

namespace {

// "@DispMode" is compared as the directive's first bytes; the value word
// starts right after it, whatever follows.
constexpr size_t kDirectiveLength = sizeof kTextDispModeDirective - 1;

// Only the first bytes of the value word decide: «Merged» selects it too.
constexpr size_t kMergeLength = sizeof kTextMergeValue - 1;

// The bytes that end the value word, inside quotes as well as outside.
bool ends_word(char b) {
    return b == '\0' || b == '\n' || b == '\r' || b == ';' || b == ':';
}

}  // namespace

bool selects_merged_menu(const char* line) {
    if (!bytes_equal(line, kTextDispModeDirective, kDirectiveLength)) return false;
    char word[kValueWordSize];
    parse_word(word, line + kDirectiveLength);
    return bytes_equal(word, kTextMergeValue, kMergeLength);
}

int16_t read_display_mode() {
    int16_t file = platform_file_open(RunState.DefinitionPath);
    if (file < 0) {
        report_unreadable_definition();
        return 1;
    }
    while (!platform_file_eof(file)) {
        // Only a line that starts as the directive does is read at all: the
        // reader searches past every other line.
        platform_file_skip_to_line(file, kTextDispModeDirective[0]);
        uint16_t length;
        const char* record = read_line(file, &length);
        if (length < kDirectiveLength) continue;
        load_line_buffer(record, length);
        if (selects_merged_menu(RunState.LineBuffer)) {
            RunState.DisplayMode = kMergedMenu;
            break;
        }
    }
    platform_file_close(file);
    return 0;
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

void report_unreadable_definition() {
    // The path always fits beside the text; were it ever cut, the host would
    // still show the message with as much of the path as fitted.
    platform_format(RunState.LineBuffer, kLineBufferSize, kTextDefinitionUnreadable,
                    RunState.DefinitionPath);
    host_message(RunState.LineBuffer, 0);
}
