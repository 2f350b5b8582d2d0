// kob_scan FILE: what KOB does with a definition file before its first menu,
// and nothing else: read_display_mode, then build_menu_text for drive C, with
// MenuBuffer allocated first as the driver does, so that the first build
// takes the text the display mode's pass wrote. The scan benchmark times it
// beside grep and wc on the same files.

#include <stdio.h>
#include <string.h>

#include "menu/definition_file.h"
#include "menu/menu_text.h"
#include "platform/platform.h"

namespace {

// The run's parts, as the driver keeps them.
DriveState Drives;
MarkState Marks;
MenuText Menu;
WorkBuffers Work;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || strlen(argv[1]) >= sizeof Work.DefinitionPath) {
        fprintf(stderr, "usage: kob_scan FILE (a path of at most 79 bytes)\n");
        return 2;
    }
    memcpy(Work.DefinitionPath, argv[1], strlen(argv[1]) + 1);
    Drives.CurrentDrive = 2;
    for (auto& row : Marks.MarkTable) memset(row, kUnmarked, kMaxItems);
    Menu.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
    if (read_display_mode(&Menu, &Marks, &Drives, &Work) != 0) return 1;
    int16_t result = build_menu_text(&Menu, &Marks, &Drives, &Work);
    printf("display mode %d, menu result %d, %d items\n", Menu.DisplayMode, result,
           Menu.ItemCount);
    platform_free(Menu.MenuBuffer);
    return 0;
}
