#include "menu/dispatch_menu.h"

#include "driver/kob_main.h"
#include "driver/run_state.h"
#include "menu/menu_record.h"

// Placeholder until the dispatcher proper: shows the menu once and ends.
int16_t dispatch_menu(int16_t) {
    int16_t cursor = RunState.CursorTable[RunState.CurrentDrive];
    run_host_menu(RunState.MenuBuffer, &cursor);
    return kLoopEnd;
}
