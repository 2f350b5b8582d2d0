#include "driver/kob_main.h"

#include "base/run_state.h"
#include "deffile/display_mode.h"
#include "host/dos_drive.h"
#include "host/host_calls.h"
#include "kob_texts.h"
#include "menu/dispatch_menu.h"
#include "menu/menu_text.h"
#include "platform/platform.h"
#include "protocol/bytes.h"

namespace {

// Derives DefinitionPath from argument zero: everything after its last '.'
// becomes "def". Returns 0, or kExitStartFailed after writing why to
// standard error.
int derive_definition_path(const char* program) {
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
    bytes_copy(RunState.DefinitionPath, program, stem);
    bytes_copy(RunState.DefinitionPath + stem, kTextDefinitionExtension, extension);
    return 0;
}

// Selects the start drive and records the drive count DOS reports, at most
// kMaxDrives. A count that would leave out the current drive is widened to
// hold it, so that the menu's drive range never leads outside the tables.
void select_start_drive() {
    uint16_t count = dos_select_drive(static_cast<uint8_t>(RunState.StartDrive - 1));
    if (count > kMaxDrives) count = kMaxDrives;
    if (count <= static_cast<uint16_t>(RunState.CurrentDrive)) count = RunState.CurrentDrive + 1;
    RunState.DriveCount = count;
}

// Records the start drive and the drive count. A drive DOS reports beyond Z
// is taken as Z, so the tables are never indexed outside their rows.
void record_drives() {
    RunState.StartDrive = static_cast<int16_t>(dos_get_drive() + 1);
    int16_t current = RunState.StartDrive - 1;
    RunState.CurrentDrive = current < kMaxDrives ? current : kMaxDrives - 1;
    select_start_drive();
}

void reset_marks_and_cursors() {
    for (uint16_t d = 0; d < kMaxDrives; ++d) {
        bytes_set(RunState.MarkTable[d], kUnmarked, kMaxItems);
        RunState.CursorTable[d] = 1;
    }
}

// The loop state that follows a build of the menu text: show the menu, with
// or without items, or end when the file cannot be read.
int16_t state_after_build(int16_t result) {
    return result == kMenuTextUnreadable ? kLoopEnd : result == kMenuTextEmpty ? kLoopShowAgain : kLoopBuild;
}

void run_main_loop() {
    int16_t state = kLoopBuild;
    for (;;) {
        if (state == kLoopBuild) {
            state = state_after_build(build_menu_text());
            if (state == kLoopEnd) return;
        }
        state = dispatch_menu(state);
        if (state != kLoopBuild && state != kLoopShowAgain) return;
    }
}

}  // namespace

int kob_main(int argc, char** argv) {
    RunState.HostVersion = static_cast<int16_t>(host_check());
    if (RunState.HostVersion == 0) {
        platform_print(kStandardOutput, kTextBanner, kTextVersion);
        return kExitStartFailed;
    }
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    if (derive_definition_path(program) != 0) return kExitStartFailed;

    record_drives();
    reset_marks_and_cursors();
    RunState.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
    if (RunState.MenuBuffer == nullptr) {
        host_message(kTextMenuBufferFailed, 0);
    } else {
        if (read_display_mode() == 0) run_main_loop();
        platform_free(RunState.MenuBuffer);
        RunState.MenuBuffer = nullptr;
    }
    select_start_drive();
    return kExitNormal;
}
