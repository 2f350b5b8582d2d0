#include "menu/dispatch_menu.h"

#include "base/limits.h"
#include "base/run_state.h"
#include "host/host_calls.h"
#include "kob_texts.h"
#include "menu/menu_record.h"
#include "open/open_entries.h"

namespace {

// A toggle stores the position of the item after the toggled one: its index
// plus one to count from 1, plus one more.
constexpr int16_t kPositionAfterIndex = 2;

int16_t report_out_of_memory(int16_t, int16_t) {
    host_message(kTextOutOfMemory, 0);
    return kLoopEnd;
}

int16_t leave_menu(int16_t, int16_t) { return kLoopEnd; }

// A choice opens the entries only on a menu that holds items; on any other
// text the menu is built and shown again.
int16_t open_choice(int16_t state, int16_t cursor) {
    if (state != kLoopBuild) return kLoopBuild;
    open_chosen_entries(cursor);
    return kLoopEnd;
}

// Leaves the current drive for `drive`, clearing the marks of the one left.
void move_to_drive(int16_t drive) {
    clear_drive_marks(RunState.CurrentDrive);
    RunState.CurrentDrive = drive;
}

// One drive down or up in the per-drive menu; the merged menu has no drives
// to move between and is shown again as it is.
int16_t change_drive(int16_t, int16_t cursor) {
    if (RunState.DisplayMode == kMergedMenu) return kLoopShowAgain;
    int16_t drive = RunState.CurrentDrive;
    if (cursor == kPreviousDrive) {
        if (drive > 0) move_to_drive(drive - 1);
    } else if (cursor == kNextDrive) {
        if (drive + 1 < RunState.DriveCount && drive + 1 < kMaxDrives) move_to_drive(drive + 1);
    } else {
        host_message(kTextMenuBadCursor, 0);
    }
    return kLoopBuild;
}

// The item index a toggle names: from host 1.35 on the host reports a menu
// position (from 1), before it an item index (from 0).
int toggled_index(int16_t cursor) {
    return RunState.HostVersion >= kPositionHostVersion ? cursor - 1 : cursor;
}

// Toggles the mark of the item the host names. A toggle outside the items is
// ignored, so that no cell beyond them is written and MarkCount stays true.
int16_t toggle_mark(int16_t, int16_t cursor) {
    int index = toggled_index(cursor);
    if (index < 0 || index >= RunState.ItemCount || index >= kMaxItems) return kLoopBuild;
    char* cell = &RunState.MarkTable[RunState.CurrentDrive][index];
    if (*cell == kMarked) {
        *cell = kUnmarked;
        --RunState.MarkCount;
    } else {
        *cell = kMarked;
        ++RunState.MarkCount;
    }
    RunState.CursorTable[RunState.CurrentDrive] = static_cast<int16_t>(index + kPositionAfterIndex);
    return kLoopBuild;
}

// What each menu result does, given the loop state and the host's cursor.
struct MenuAction {
    int16_t Result;
    int16_t (*Act)(int16_t state, int16_t cursor);
};
constexpr MenuAction kMenuActions[] = {
    {.Result = kMenuOutOfMemory, .Act = report_out_of_memory},
    {.Result = kMenuLeft, .Act = leave_menu},
    {.Result = kMenuChosen, .Act = open_choice},
    {.Result = kMenuDrive, .Act = change_drive},
    {.Result = kMenuToggled, .Act = toggle_mark},
};

}  // namespace

int16_t dispatch_menu(int16_t state) {
    int16_t cursor = RunState.CursorTable[RunState.CurrentDrive];
    int16_t result = run_host_menu(RunState.MenuBuffer, &cursor);
    for (const MenuAction& action : kMenuActions) {
        if (action.Result == result) return action.Act(state, cursor);
    }
    host_message(kTextMenuBadResult, 0);
    return kLoopEnd;
}
