// kob_scan FILE: what KOB does with a definition file before its first menu,
// and nothing else: read_display_mode, then build_menu_text for drive C.
// The scan benchmark times it beside grep and wc on the same files.

#include <stdio.h>
#include <string.h>

#include "deffile/display_mode.h"
#include "base/run_state.h"
#include "menu/menu_text.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    if (argc != 2 || strlen(argv[1]) >= sizeof RunState.DefinitionPath) {
        fprintf(stderr, "usage: kob_scan FILE (a path of at most 79 bytes)\n");
        return 2;
    }
    memcpy(RunState.DefinitionPath, argv[1], strlen(argv[1]) + 1);
    RunState.CurrentDrive = 2;
    for (auto& row : RunState.MarkTable) memset(row, kUnmarked, kMaxItems);
    RunState.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
    if (read_display_mode() != 0) return 1;
    int16_t result = build_menu_text();
    printf("display mode %d, menu result %d, %d items\n", RunState.DisplayMode, result,
           RunState.ItemCount);
    platform_free(RunState.MenuBuffer);
    return 0;
}
