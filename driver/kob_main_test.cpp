#include "driver/kob_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_state.h"
#include "testing/platform_hooks.h"
#include "testing/cp932.h"
#include "testing/definition_file.h"
#include "testing/fake_host.h"

namespace {

const char kBanner[] =
    "KOB 0.9 $Revision: 1.36 $ ($Author: kob-team $)\n"
    "このプログラムの動作にはVemo 1.30以上が必要です.\n";

int run(const std::string& program) {
    std::string copy = program;
    char* argv[] = {copy.data(), nullptr};
    return kob_main(1, argv);
}

std::string captured(PlatformStream stream) { return utf8(platform_test_captured(stream)); }

TEST(KobMain, WithoutHostWritesBannerAndEnds) {
    for (const char* program : {"C:\\KOB.EXE", "KOB"}) {  // the host check comes first
        FakeHost host;
        host.Absent = true;
        EXPECT_EQ(kExitStartFailed, run(program)) << program;
        EXPECT_EQ(kBanner, captured(kStandardOutput)) << program;
        EXPECT_EQ("", captured(kStandardError)) << program;
        EXPECT_EQ("check", host.kinds()) << program;
    }
}

TEST(KobMain, ProgramPathWithoutDotIsRefused) {
    for (const char* program : {"KOB", "/usr/local/bin/kob", ""}) {
        FakeHost host;
        EXPECT_EQ(kExitStartFailed, run(program)) << program;
        EXPECT_EQ("PSPが破壊されています\n", captured(kStandardError)) << program;
        EXPECT_EQ("", captured(kStandardOutput)) << program;
        EXPECT_EQ("check", host.kinds()) << program;  // no drive touched
    }
}

TEST(KobMain, NoArgumentZeroIsRefused) {
    FakeHost host;
    char* argv[] = {nullptr};
    EXPECT_EQ(kExitStartFailed, kob_main(0, argv));
    EXPECT_EQ("PSPが破壊されています\n", captured(kStandardError));
}

TEST(KobMain, DefinitionPathHasDefAfterTheLastDot) {
    struct Case {
        std::string Program, Definition;
    } cases[] = {
        {"C:\\TOOLS\\KOB.EXE", "C:\\TOOLS\\KOB.def"},
        {"C:\\V1.2\\KOB", "C:\\V1.def"},  // the dot of a directory name
        {"a.b", "a.def"},                 // a short extension grows
        {"kob.", "kob.def"},
        {"/x/work.exe", "/x/work.def"},
        {std::string(75, 'p') + ".exe", std::string(75, 'p') + ".def"},  // 79 bytes: fits
    };
    for (const Case& c : cases) {
        FakeHost host;
        EXPECT_EQ(kExitNormal, run(c.Program)) << c.Program;
        EXPECT_EQ(c.Definition, RunState.DefinitionPath) << c.Program;
    }
}

TEST(KobMain, ProgramPathTooLongIsRefusedNotCut) {
    FakeHost host;
    std::string program = std::string(76, 'p') + ".exe";  // 80 bytes as a .def path
    EXPECT_EQ(kExitStartFailed, run(program));
    EXPECT_NE(std::string::npos, captured(kStandardError).find("長すぎます"));
    EXPECT_EQ("check", host.kinds());
}

// DOS's drive answers: the count is capped at 26, and answers that would lead
// outside the tables (a drive past Z, a count that leaves out the current
// drive) are brought into range.
TEST(KobMain, RecordsDrivesInsideTheTables) {
    struct Case {
        uint8_t Drive, Reported;
        int16_t Current;
        uint16_t Count;
    } cases[] = {
        {2, 32, 2, 26}, {2, 26, 2, 26}, {0, 5, 0, 5}, {25, 255, 25, 26}, {3, 27, 3, 26},
        {40, 50, 25, 26}, {4, 2, 4, 5}, {0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.Drive = c.Drive;
        host.DriveCount = c.Reported;
        DefinitionFile def;
        EXPECT_EQ(kExitNormal, run(def.path()));
        EXPECT_EQ(c.Drive + 1, RunState.StartDrive) << int(c.Drive) << " " << int(c.Reported);
        EXPECT_EQ(c.Current, RunState.CurrentDrive) << int(c.Drive) << " " << int(c.Reported);
        EXPECT_EQ(c.Count, RunState.DriveCount) << int(c.Drive) << " " << int(c.Reported);
    }
}

TEST(KobMain, StartUpFillsMarksAndCursors) {
    FakeHost host;
    DefinitionFile def;
    run(def.path());
    for (int d = 0; d < kMaxDrives; ++d) {
        EXPECT_EQ(1, RunState.CursorTable[d]) << d;
        for (int i = 0; i < kMaxItems; ++i) ASSERT_EQ(kUnmarked, RunState.MarkTable[d][i]) << d;
    }
    EXPECT_EQ(0, RunState.MarkCount);
}

// Every path past the drive read selects the start drive again exactly once.
TEST(KobMain, StartDriveIsSelectedAgainOnEveryPath) {
    struct Case {
        const char* Name;
        bool FailAllocation;
        bool WriteDefinition;
    } cases[] = {
        {"normal run", false, true},
        {"no menu buffer", true, true},
        {"missing definition file", false, false},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.Drive = 3;
        DefinitionFile def;
        if (c.WriteDefinition) def.write("D:\\A.TXT ;a\r\n");
        if (c.FailAllocation) platform_test_fail_allocations_after(0);
        EXPECT_EQ(kExitNormal, run(def.path())) << c.Name;
        std::vector<RecordedCall> selects = host.calls("select_drive");
        ASSERT_EQ(2u, selects.size()) << c.Name;
        EXPECT_EQ(3, selects[0].Regs.DX & 0xFF) << c.Name;
        EXPECT_EQ(3, selects[1].Regs.DX & 0xFF) << c.Name;
        EXPECT_EQ("select_drive", host.Calls.back().Kind) << c.Name;
        EXPECT_EQ(0, platform_test_live_blocks()) << c.Name;
    }
}

TEST(KobMain, MenuBufferFailureShowsMessageAndReadsNothing) {
    FakeHost host;
    DefinitionFile def;
    def.write("C:\\A.TXT ;a\r\n");
    platform_test_fail_allocations_after(0);
    EXPECT_EQ(kExitNormal, run(def.path()));
    ASSERT_EQ(1u, host.calls("message").size());
    EXPECT_EQ("メニューバッファの確保に失敗", utf8(host.calls("message")[0].Text));
    EXPECT_TRUE(host.calls("menu").empty());
}

TEST(KobMain, MissingDefinitionFileIsReportedOnce) {
    FakeHost host;
    DefinitionFile def;
    EXPECT_EQ(kExitNormal, run(def.path()));
    ASSERT_EQ(1u, host.calls("message").size());
    EXPECT_EQ("定義ファイルが読めません(" + def.path() + ")",
              utf8(host.calls("message")[0].Text));
    EXPECT_TRUE(host.calls("menu").empty());
}

// The whole run of the overview: three entries on drive C, the first and the
// third marked, then a choice; both are opened, the second is not.
TEST(KobMain, TypicalRunMarksTwoAndOpensThem) {
    FakeHost host;
    DefinitionFile def;
    def.write(
        "C:\\DOC\\MEMO.TXT ;memo\r\n"
        "C:\\DOC\\PLAN.TXT ;plan\r\n"
        "C:\\DOC\\TODO.TXT ;todo\r\n");
    host.menu(2, 1);  // toggle position 1
    host.menu(2, 3);  // toggle position 3
    host.menu(0, 2);  // choose position 2
    EXPECT_EQ(kExitNormal, run(def.path()));

    std::vector<RecordedCall> menus = host.calls("menu");
    ASSERT_EQ(3u, menus.size());
    EXPECT_EQ(1, menus[0].Regs.CX & 0xFF);
    EXPECT_EQ(2, menus[1].Regs.CX & 0xFF);  // the item after the toggled one
    EXPECT_EQ(4, menus[2].Regs.CX & 0xFF);
    ASSERT_EQ(4u, menus[2].Entries.size());
    EXPECT_EQ(" KOB 0.9   Drive[C] ", menus[2].Entries[0]);
    EXPECT_EQ("*C:\\DOC\\MEMO.TXT                 :memo", menus[2].Entries[1]);
    EXPECT_EQ(" C:\\DOC\\PLAN.TXT                 :plan", menus[2].Entries[2]);
    EXPECT_EQ("*C:\\DOC\\TODO.TXT                 :todo", menus[2].Entries[3]);

    std::vector<RecordedCall> opens = host.calls("open");
    ASSERT_EQ(2u, opens.size());
    EXPECT_EQ("C:\\DOC\\MEMO.TXT", opens[0].Text);
    EXPECT_EQ("C:\\DOC\\TODO.TXT", opens[1].Text);
    EXPECT_EQ(0, RunState.MarkCount);
    EXPECT_EQ("check get_drive select_drive menu menu menu open open select_drive", host.kinds());
    EXPECT_EQ(0, platform_test_live_blocks());
}

}  // namespace
