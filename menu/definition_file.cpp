#include "menu/definition_file.h"

#include "host/host_calls.h"
#include "kob_texts.h"
#include "menu/menu_text.h"
#include "platform/platform.h"

int16_t read_display_mode(MenuText* menu, const MarkState* marks, const DriveState* drives, WorkBuffers* work) {
    menu->First.Ready = 0;
    int16_t file = platform_file_open(work->DefinitionPath);
    if (file < 0) {
        report_unreadable_definition(work);
        return 1;
    }
    read_definition_once(file, menu, marks, drives, work);
    platform_file_close(file);
    return 0;
}

void report_unreadable_definition(WorkBuffers* work) {
    // The path always fits beside the text; were it ever cut, the host would
    // still show the message with as much of the path as fitted.
    platform_format(work->LineBuffer, kLineBufferSize, kTextDefinitionUnreadable, work->DefinitionPath);
    host_message(work->LineBuffer, 0);
}
