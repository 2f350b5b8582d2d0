#include "driver/kob_main.h"

#include "deffile/display_mode.h"
#include "driver/dos_drive.h"
#include "driver/run_state.h"
#include "host/host_calls.h"
#include "kob_texts.h"
#include "menu/dispatch_menu.h"
#include "menu/menu_text.h"
#include "platform/bytes.h"
#include "platform/platform.h"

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

uint16_t capped_drive_count(uint8_t reported) {
    return reported > kMaxDrives ? kMaxDrives : reported;
}

// Records the start drive and the drive count. A drive DOS reports beyond Z,
// or a count that leaves out the current drive, is brought into range so that
// the tables are never indexed outside their rows.
void record_drives() {
    RunState.StartDrive = static_cast<int16_t>(dos_get_drive() + 1);
    RunState.DriveCount = capped_drive_count(dos_select_drive(RunState.StartDrive - 1));
    int16_t current = RunState.StartDrive - 1;
    if (current >= kMaxDrives) current = kMaxDrives - 1;
    RunState.CurrentDrive = current;
    if (RunState.DriveCount <= static_cast<uint16_t>(current)) RunState.DriveCount = current + 1;
}

void reset_marks_and_cursors() {
    for (uint16_t d = 0; d < kMaxDrives; ++d) {
        bytes_set(RunState.MarkTable[d], kUnmarked, kMaxItems);
        RunState.CursorTable[d] = 1;
    }
}

void run_main_loop() {
    int16_t state = kLoopBuild;
    for (;;) {
        if (state == kLoopBuild) {
            state = build_menu_text();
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
    RunState.DriveCount = capped_drive_count(dos_select_drive(RunState.StartDrive - 1));
    return kExitNormal;
}
