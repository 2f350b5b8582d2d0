#include "menu/dispatch_menu.h"

#include "host/host_calls.h"
#include "kob_texts.h"
#include "menu/menu_record.h"
#include "menu/open_entries.h"

namespace {

// What a menu answer acts on: the loop state the text was made for, the
// cursor the host answered, and the run's parts.
struct MenuOutcome {
    int16_t State;
    int16_t Cursor;
    const MenuText* Menu;
    MarkState* Marks;
    DriveState* Drives;
    WorkBuffers* Work;
};

// A toggle stores the position of the item after the toggled one: its index
// plus one to count from 1, plus one more.
constexpr int16_t kPositionAfterIndex = 2;

int16_t report_out_of_memory(const MenuOutcome&) {
    host_message(kTextOutOfMemory, 0);
    return kLoopEnd;
}

int16_t leave_menu(const MenuOutcome&) { return kLoopEnd; }

// A choice opens the entries only on a menu that holds items; on any other
// text the menu is built and shown again.
int16_t open_choice(const MenuOutcome& a) {
    if (a.State != kLoopBuild) return kLoopBuild;
    open_chosen_entries(a.Cursor, a.Menu, a.Marks, a.Drives->CurrentDrive, a.Work);
    return kLoopEnd;
}

// Leaves the current drive for `drive`, clearing the marks of the one left.
void move_to_drive(const MenuOutcome& a, int16_t drive) {
    clear_drive_marks(a.Marks, a.Drives->CurrentDrive);
    a.Drives->CurrentDrive = drive;
}

// One drive down or up in the per-drive menu; the merged menu has no drives
// to move between and is shown again as it is.
int16_t change_drive(const MenuOutcome& a) {
    if (a.Menu->DisplayMode == kMergedMenu) return kLoopShowAgain;
    int16_t drive = a.Drives->CurrentDrive;
    if (a.Cursor == kPreviousDrive) {
        if (drive > 0) move_to_drive(a, drive - 1);
    } else if (a.Cursor == kNextDrive) {
        if (drive + 1 < a.Drives->DriveCount && drive + 1 < kMaxDrives) move_to_drive(a, drive + 1);
    } else {
        host_message(kTextMenuBadCursor, 0);
    }
    return kLoopBuild;
}

// The item index a toggle names: from host 1.35 on the host reports a menu
// position (from 1), before it an item index (from 0).
int toggled_index(const MenuOutcome& a) {
    return a.Drives->HostVersion >= kPositionHostVersion ? a.Cursor - 1 : a.Cursor;
}

// Toggles the mark of the item the host names. A toggle outside the items is
// ignored, so that no cell beyond them is written and MarkCount stays true.
int16_t toggle_mark(const MenuOutcome& a) {
    int index = toggled_index(a);
    if (index < 0 || index >= a.Menu->ItemCount || index >= kMaxItems) return kLoopBuild;
    int16_t drive = a.Drives->CurrentDrive;
    char* cell = &a.Marks->MarkTable[drive][index];
    if (*cell == kMarked) {
        *cell = kUnmarked;
        --a.Marks->MarkCount;
    } else {
        *cell = kMarked;
        ++a.Marks->MarkCount;
    }
    a.Marks->CursorTable[drive] = static_cast<int16_t>(index + kPositionAfterIndex);
    return kLoopBuild;
}

// What each menu result does with the answer.
struct MenuResultAction {
    int16_t Result;
    int16_t (*Act)(const MenuOutcome& answer);
};
constexpr MenuResultAction kMenuActions[] = {
    {.Result = kMenuOutOfMemory, .Act = report_out_of_memory},
    {.Result = kMenuLeft, .Act = leave_menu},
    {.Result = kMenuChosen, .Act = open_choice},
    {.Result = kMenuDrive, .Act = change_drive},
    {.Result = kMenuToggled, .Act = toggle_mark},
};

}  // namespace

int16_t dispatch_menu(int16_t state, const MenuText* menu, MarkState* marks, DriveState* drives,
                      WorkBuffers* work) {
    int16_t cursor = marks->CursorTable[drives->CurrentDrive];
    int16_t result = run_host_menu(menu->MenuBuffer, &cursor);
    MenuOutcome outcome = {.State = state, .Cursor = cursor, .Menu = menu, .Marks = marks, .Drives = drives,
                          .Work = work};
    for (const MenuResultAction& action : kMenuActions) {
        if (action.Result == result) return action.Act(outcome);
    }
    host_message(kTextMenuBadResult, 0);
    return kLoopEnd;
}
