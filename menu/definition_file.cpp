#include "menu/definition_file.h"

#include "deffile/display_mode.h"
#include "deffile/entry_line.h"
#include "host/host_calls.h"
#include "kob_texts.h"
#include "menu/menu_text.h"
#include "platform/platform.h"

int16_t read_display_mode(WorkBuffers* work, int16_t* display_mode) {
    int16_t file = platform_file_open(work->DefinitionPath);
    if (file < 0) {
        report_unreadable_definition(work);
        return 1;
    }
    while (!platform_file_eof(file)) {
        // Only a line that starts as the directive does is read at all: the
        // reader searches past every other line.
        platform_file_skip_to_line(file, kTextDispModeDirective[0]);
        uint16_t length;
        const char* record = read_line(file, work->LineBuffer, &length);
        if (length < kDispModeDirectiveLength) continue;
        load_line_buffer(work->LineBuffer, record, length);
        if (selects_merged_menu(work->LineBuffer)) {
            *display_mode = kMergedMenu;
            break;
        }
    }
    platform_file_close(file);
    return 0;
}

void report_unreadable_definition(WorkBuffers* work) {
    // The path always fits beside the text; were it ever cut, the host would
    // still show the message with as much of the path as fitted.
    platform_format(work->LineBuffer, kLineBufferSize, kTextDefinitionUnreadable, work->DefinitionPath);
    host_message(work->LineBuffer, 0);
}
