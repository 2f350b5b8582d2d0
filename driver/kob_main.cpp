#include "driver/kob_main.h"

#include "host/dos_drive.h"
#include "host/host_calls.h"
#include "kob_texts.h"
#include "menu/definition_file.h"
#include "menu/dispatch_menu.h"
#include "platform/platform.h"
#include "protocol/bytes.h"

namespace {

// Derives DefinitionPath (kDefinitionPathSize bytes) from argument zero:
// everything after its last '.' becomes "def". Returns 0, or
// kExitStartFailed after writing why to standard error.
int derive_definition_path(const char* program, char* path) {
    const char* dot = nullptr;
    for (const char* p = program; *p != '\0'; ++p) {
        if (*p == '.') dot = p;
    }
    if (dot == nullptr) {
        platform_print(kStandardError, kTextPspDestroyed);
        return kExitStartFailed;
    }
    size_t stem = static_cast<size_t>(dot - program) + 1;
    size_t extension = sizeof kTextDefinitionExtension;  // with its NUL
    if (stem + extension > kDefinitionPathSize) {
        // A cut path would name another file; refuse it instead.
        platform_print(kStandardError, kTextProgramPathTooLong, program);
        return kExitStartFailed;
    }
    bytes_copy(path, program, stem);
    bytes_copy(path + stem, kTextDefinitionExtension, extension);
    return 0;
}

// Selects the start drive and records the drive count DOS reports, at most
// kMaxDrives. A count that would leave out the current drive is widened to
// hold it, so that the menu's drive range never leads outside the tables.
void select_start_drive(DriveState* drives) {
    uint16_t count = dos_select_drive(static_cast<uint8_t>(drives->StartDrive - 1));
    if (count > kMaxDrives) count = kMaxDrives;
    if (count <= static_cast<uint16_t>(drives->CurrentDrive)) count = drives->CurrentDrive + 1;
    drives->DriveCount = count;
}

// Records the start drive and the drive count. A drive DOS reports beyond Z
// is taken as Z, so the tables are never indexed outside their rows.
void record_drives(DriveState* drives) {
    drives->StartDrive = static_cast<int16_t>(dos_get_drive() + 1);
    int16_t current = drives->StartDrive - 1;
    drives->CurrentDrive = current < kMaxDrives ? current : kMaxDrives - 1;
    select_start_drive(drives);
}

// Every drive's marks cleared, and its cursor on the first item.
void reset_marks_and_cursors(MarkState* marks) {
    for (uint16_t d = 0; d < kMaxDrives; ++d) {
        bytes_set(marks->MarkTable[d], kUnmarked, kMaxItems);
        marks->CursorTable[d] = 1;
    }
}

// The loop state that follows a build of the menu text: show the menu, with
// or without items, or end when the file cannot be read.
int16_t state_after_build(int16_t result) {
    return result == kMenuTextUnreadable ? kLoopEnd : result == kMenuTextEmpty ? kLoopShowAgain : kLoopBuild;
}

// Builds and shows the menu until the person leaves it or an entry is opened.
void run_main_loop(const RunParts& p) {
    int16_t state = kLoopBuild;
    for (;;) {
        if (state == kLoopBuild) {
            state = state_after_build(build_menu_text(p.Menu, p.Marks, p.Drives, p.Work));
            if (state == kLoopEnd) return;
        }
        state = dispatch_menu(state, p.Menu, p.Marks, p.Drives, p.Work);
        if (state != kLoopBuild && state != kLoopShowAgain) return;
    }
}

// The run's parts, in static storage: KOB.COM has no room to spare on its
// stack.
DriveState RunDrives;
MarkState RunMarks;
MenuText RunMenu;
WorkBuffers RunWork;

}  // namespace

int kob_run(int argc, char** argv, const RunParts& parts) {
    DriveState* drives = parts.Drives;
    drives->HostVersion = static_cast<int16_t>(host_check());
    if (drives->HostVersion == 0) {
        platform_print(kStandardOutput, kTextBanner, kTextVersion);
        return kExitStartFailed;
    }
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    if (derive_definition_path(program, parts.Work->DefinitionPath) != 0) return kExitStartFailed;

    record_drives(drives);
    reset_marks_and_cursors(parts.Marks);
    MenuText* menu = parts.Menu;
    menu->MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
    if (menu->MenuBuffer == nullptr) {
        host_message(kTextMenuBufferFailed, 0);
    } else {
        if (read_display_mode(menu, parts.Marks, parts.Drives, parts.Work) == 0) run_main_loop(parts);
        platform_free(menu->MenuBuffer);
        menu->MenuBuffer = nullptr;
    }
    select_start_drive(drives);
    return kExitNormal;
}

int kob_main(int argc, char** argv) {
    RunParts parts = {.Drives = &RunDrives, .Marks = &RunMarks, .Menu = &RunMenu, .Work = &RunWork};
    return kob_run(argc, argv, parts);
}
