// KOB's own work for one showing of the menu, in process: the dispatcher
// takes a toggle, the menu text is built again from a 100-entry definition
// file, and the record for the next host call is made. The host answers at
// once, so the time is KOB's alone.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "host/host_calls.h"
#include "menu/dispatch_menu.h"
#include "menu/menu_text.h"
#include "platform/platform.h"
#include "protocol/host_protocol.h"

namespace {

// The run's parts, as the driver keeps them.
DriveState Drives;
MarkState Marks;
MenuText Menu;
WorkBuffers Work;

constexpr int kEntries = 100;
int16_t NextToggle = 1;

// Answers every menu with a toggle of the next item, round the 100.
void toggling_host(DosRegs* regs) {
    if (regs->AX != kHostFunction || (regs->BX >> 8) != kHostMenuService) return;
    regs->CX = static_cast<uint16_t>(kMenuToggled);
    regs->BX = static_cast<uint16_t>(NextToggle);
    NextToggle = static_cast<int16_t>(NextToggle % kEntries + 1);
}

std::string write_definition() {
    std::string path = "/tmp/kob-showing-" + std::to_string(getpid()) + ".def";
    FILE* f = fopen(path.c_str(), "wb");
    for (int i = 0; i < kEntries; ++i) fprintf(f, "C:\\DOC\\FILE%03d.TXT ;note %d\r\n", i, i);
    fclose(f);
    return path;
}

void BM_OneShowing(benchmark::State& state) {
    std::string path = write_definition();
    memcpy(Work.DefinitionPath, path.c_str(), path.size() + 1);
    Drives.HostVersion = kPositionHostVersion;
    Drives.DriveCount = 26;
    Drives.CurrentDrive = 2;
    for (auto& row : Marks.MarkTable) memset(row, kUnmarked, kMaxItems);
    for (int16_t& cursor : Marks.CursorTable) cursor = 1;
    Menu.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
    Int21Handler previous = platform_set_int21(toggling_host);
    build_menu_text(&Menu, &Marks, &Drives, &Work);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dispatch_menu(kLoopBuild, &Menu, &Marks, &Drives, &Work));
        benchmark::DoNotOptimize(build_menu_text(&Menu, &Marks, &Drives, &Work));
    }
    platform_set_int21(previous);
    platform_free(Menu.MenuBuffer);
    unlink(path.c_str());
}
BENCHMARK(BM_OneShowing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
