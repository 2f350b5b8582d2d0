/*
 * Plays whole KOB runs against a scripted host and checks the exit code, the two output streams,
 * the order of host calls and the state left behind. A test sets up a FakeHost, queues its answers
 * and only then starts the run, because kob_run returns after the menu loop has ended. Runs
 * started through fresh_run work on the parts in Last, which stay readable until the next such run
 * replaces them. The first tests pass a program path; those on KobRunTest pass the definition text
 * and let run_kob build the path.
 */
#include "driver/kob_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/run_parts.h"
#include "protocol/host_protocol.h"
#include "testing/platform_hooks.h"
#include "testing/cp932.h"
#include "testing/definition_file.h"
#include "testing/fake_host.h"

namespace {

// Held as UTF-8 like the rest of this source, so output is compared with it only after captured()
// has converted it.
const char kBanner[] =
    "KOB 0.9 $Revision: 1.36 $ ($Author: kob-team $)\n"
    "このプログラムの動作にはVemo 1.30以上が必要です.\n";

// The state of the last run that fresh_run started.
TestRun Last;

// Runs KOB on state of its own, at its load values, kept in Last.
int fresh_run(int argc, char** argv) {
    // kob_run expects load values. Its start-up resets the mark and cursor tables but not
    // MarkCount, so a count left by an earlier run would carry over into this one.
    Last = TestRun{};
    return kob_run(argc, argv, Last.parts());
}

int run(const std::string& program) {
    // argv needs writable characters, and argv[0] points into this copy, so the copy has to live
    // until fresh_run returns.
    std::string copy = program;
    char* argv[] = {copy.data(), nullptr};
    return fresh_run(1, argv);
}

std::string captured(PlatformStream stream) { return utf8(platform_test_captured(stream)); }

TEST(KobMain, WithoutHostWritesBannerAndEnds) {
    for (const char* program : {"C:\\KOB.EXE", "KOB"}) {  // the host check comes first
        FakeHost host;
        host.Absent = true;
        EXPECT_EQ(kExitStartFailed, run(program)) << program;
        EXPECT_EQ(kBanner, captured(kStandardOutput)) << program;
        // "KOB" has no '.', so deriving the path first would have put a message here; an empty
        // stream shows that the host check came before it.
        EXPECT_EQ("", captured(kStandardError)) << program;
        EXPECT_EQ("check", host.kinds()) << program;
    }
}

TEST(KobMain, ProgramPathWithoutDotIsRefused) {
    // For "" the search loop runs zero times and finds no dot, so an empty path is refused the
    // same way as a path without an extension.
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
    // With argc 0 kob_run takes "" as the program path and refuses it. This call goes through
    // kob_main and so uses the static parts, not Last; the refusal comes before the drives are
    // recorded or the menu buffer is allocated.
    EXPECT_EQ(kExitStartFailed, kob_main(0, argv));
    EXPECT_EQ("PSPが破壊されています\n", captured(kStandardError));
}

// The path is kept up to and including its last '.', wherever that stands: in "C:\V1.2\KOB" those
// are the 6 bytes "C:\V1.", and "def" follows. The 75-byte stem gives 76 bytes with its dot, plus
// 4 for "def" and its NUL: 80, which still fits.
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
        // The exit code does not depend on a readable definition file: once the path is derived,
        // kob_run ends with kExitNormal.
        EXPECT_EQ(kExitNormal, run(c.Program)) << c.Program;
        EXPECT_EQ(c.Definition, Last.Work.DefinitionPath) << c.Program;
    }
}

TEST(KobMain, ProgramPathTooLongIsRefusedNotCut) {
    FakeHost host;
    // One byte more than the longest path accepted above: 77 bytes with the dot plus 4 make 81
    // with the NUL.
    std::string program = std::string(76, 'p') + ".exe";  // 80 bytes as a .def path
    EXPECT_EQ(kExitStartFailed, run(program));
    EXPECT_NE(std::string::npos, captured(kStandardError).find("長すぎます"));
    EXPECT_EQ("check", host.kinds());
}

// DOS's drive answers: the count is capped at 26, and answers that would lead
// outside the tables (a drive past Z, a count that leaves out the current
// drive) are brought into range.
TEST(KobMain, RecordsDrivesInsideTheTables) {
    // Drive is DOS's zero-based answer. For {40, 50} the current drive becomes 25 and the count
    // 26; for {4, 2} the count would leave out drive 4, so it is widened to 5; {0, 0} gives 1 in
    // the same way.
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
        // The .def path can serve as the program path, since replacing "def" after the last dot
        // yields the same path.
        EXPECT_EQ(kExitNormal, run(def.path()));
        // StartDrive is one-based and not capped: 40 is recorded as 41, so the drive selected at
        // the end is the one DOS reported.
        EXPECT_EQ(c.Drive + 1, Last.Drives.StartDrive) << int(c.Drive) << " " << int(c.Reported);
        EXPECT_EQ(c.Current, Last.Drives.CurrentDrive) << int(c.Drive) << " " << int(c.Reported);
        EXPECT_EQ(c.Count, Last.Drives.DriveCount) << int(c.Drive) << " " << int(c.Reported);
    }
}

TEST(KobMain, StartUpFillsMarksAndCursors) {
    FakeHost host;
    DefinitionFile def;
    run(def.path());
    for (int d = 0; d < kMaxDrives; ++d) {
        EXPECT_EQ(1, Last.Marks.CursorTable[d]) << d;
        // ASSERT stops at the first wrong cell instead of reporting a whole table of them.
        for (int i = 0; i < kMaxItems; ++i) ASSERT_EQ(kUnmarked, Last.Marks.MarkTable[d][i]) << d;
    }
    EXPECT_EQ(0, Last.Marks.MarkCount);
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
        // Makes the run's first allocation fail, which is the one for MenuBuffer.
        if (c.FailAllocation) platform_test_fail_allocations_after(0);
        EXPECT_EQ(kExitNormal, run(def.path())) << c.Name;
        std::vector<RecordedCall> selects = host.calls("select_drive");
        // One select comes from record_drives, which needs the drive count it returns, the other
        // from the end of kob_run. ASSERT guards the two indexed reads below.
        ASSERT_EQ(2u, selects.size()) << c.Name;
        // The low byte of DX holds the zero-based drive: 3 is recorded as StartDrive 4 and passed
        // as 4 - 1.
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
    // The definition file exists, so the single message can only be about the buffer; without a
    // buffer neither read_display_mode nor the main loop is entered.
    ASSERT_EQ(1u, host.calls("message").size());
    EXPECT_EQ("メニューバッファの確保に失敗", utf8(host.calls("message")[0].Text));
    EXPECT_TRUE(host.calls("menu").empty());
}

TEST(KobMain, MissingDefinitionFileIsReportedOnce) {
    FakeHost host;
    DefinitionFile def;
    EXPECT_EQ(kExitNormal, run(def.path()));
    // A failed read must not be reported a second time: kob_run enters the main loop only when
    // read_display_mode returns 0.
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
    // The low byte of CX is the one-based item the cursor starts on. After the toggle at 3 it is
    // 4, one past the last of the three items.
    EXPECT_EQ(1, menus[0].Regs.CX & 0xFF);
    EXPECT_EQ(2, menus[1].Regs.CX & 0xFF);  // the item after the toggled one
    EXPECT_EQ(4, menus[2].Regs.CX & 0xFF);
    // The title is entry 0, so the item at position n is Entries[n].
    ASSERT_EQ(4u, menus[2].Entries.size());
    EXPECT_EQ(" KOB 0.9   Drive[C] ", menus[2].Entries[0]);
    EXPECT_EQ("*C:\\DOC\\MEMO.TXT                 :memo", menus[2].Entries[1]);
    EXPECT_EQ(" C:\\DOC\\PLAN.TXT                 :plan", menus[2].Entries[2]);
    EXPECT_EQ("*C:\\DOC\\TODO.TXT                 :todo", menus[2].Entries[3]);

    std::vector<RecordedCall> opens = host.calls("open");
    // Position 2 was chosen but is not marked: once marks exist they decide what is opened, and
    // opening them brings MarkCount back to 0.
    ASSERT_EQ(2u, opens.size());
    EXPECT_EQ("C:\\DOC\\MEMO.TXT", opens[0].Text);
    EXPECT_EQ("C:\\DOC\\TODO.TXT", opens[1].Text);
    EXPECT_EQ(0, Last.Marks.MarkCount);
    EXPECT_EQ("check get_drive select_drive menu menu menu open open select_drive", host.kinds());
    EXPECT_EQ(0, platform_test_live_blocks());
}

// Runs KOB as <dir>/kob.exe, which reads <dir>/kob.def, with definition as
// that file's bytes.
int run_kob(DefinitionFile* def, const std::string& definition) {
    def->write(definition);
    // Swaps the three letters "def" for "exe", so the run has to derive the definition path back
    // from a real program name.
    std::string program = def->path().substr(0, def->path().size() - 3) + "exe";
    char* argv[] = {program.data(), nullptr};
    return fresh_run(1, argv);
}

// Whole runs of KOB against the fake host.
class KobRunTest : public ::testing::Test {
  protected:
    // Hides the free run() inside the fixture: the argument here is the definition text, not a
    // program path.
    int run(const std::string& definition) { return run_kob(&def, definition); }

    // The paths the host was asked to open, joined by blanks.
    std::string opened() const {
        std::string out;
        // Repeated opens of one path are kept, in call order, so a retry shows up in the result.
        for (const RecordedCall& c : host.calls("open")) out += (out.empty() ? "" : " ") + c.Text;
        return out;
    }

    // The items of the n-th menu shown, joined by "|".
    std::string shown(size_t n) const {
        std::vector<RecordedCall> menus = host.calls("menu");
        // A menu that was not reached gives a text that fails the comparison instead of an index
        // past the end.
        if (n >= menus.size()) return "(not shown)";
        std::string out;
        for (const std::string& e : menus[n].Entries) out += e + "|";
        return out;
    }

    FakeHost host;
    DefinitionFile def;
};

constexpr char kTwoEntries[] = "C:\\A.TXT;first\r\nC:\\B.TXT;second\r\n";

TEST_F(KobRunTest, ARetryInTheMiddleOfAListStillOpensEveryNameOnce) {
    host.menu(kMenuChosen, 1);
    host.list({"C:\\SRC\\A.C", "C:\\SRC\\B.C", "C:\\SRC\\C.C"});
    host.open(0);
    // Answer 2 asks for a retry. Within a list it leads to a command call and then to the next
    // name, so B.C is not opened twice.
    host.open(2);
    host.open(0);
    EXPECT_EQ(kExitNormal, run("C:\\SRC\\ R;sources\r\n"));
    EXPECT_EQ("check get_drive select_drive menu file_list open open command open select_drive",
              host.kinds());
    EXPECT_EQ("C:\\SRC\\*.*", host.calls("file_list")[0].Text);
    EXPECT_EQ("C:\\SRC\\A.C C:\\SRC\\B.C C:\\SRC\\C.C", opened());
}

TEST_F(KobRunTest, ASinglePathIsOpenedAgainForAsLongAsTheHostAsksForARetry) {
    host.menu(kMenuChosen, 2);
    // For a single path, by contrast, each answer 2 brings a command call and the same path again,
    // until 0 ends it: three opens of B.TXT.
    host.open(2);
    host.open(2);
    host.open(0);
    EXPECT_EQ(kExitNormal, run(kTwoEntries));
    EXPECT_EQ("check get_drive select_drive menu open command open command open select_drive",
              host.kinds());
    EXPECT_EQ("C:\\B.TXT C:\\B.TXT C:\\B.TXT", opened());
}

TEST_F(KobRunTest, MarksAreGoneAfterAMoveToTheNextDriveAndBack) {
    host.menu(kMenuToggled, 1);
    host.menu(kMenuToggled, 2);
    host.menu(kMenuDrive, 2);
    host.menu(kMenuDrive, 1);
    host.leave();
    EXPECT_EQ(kExitNormal, run(std::string(kTwoEntries) + "D:\\D.TXT;drive d\r\n"));
    ASSERT_EQ(5u, host.calls("menu").size());
    EXPECT_EQ(" KOB 0.9   Drive[C] |*C:\\A.TXT                        :first|"
              "*C:\\B.TXT                        :second|",
              shown(2));
    EXPECT_EQ(" KOB 0.9   Drive[D] | D:\\D.TXT                        :drive d|", shown(3));
    EXPECT_EQ(" KOB 0.9   Drive[C] | C:\\A.TXT                        :first|"
              " C:\\B.TXT                        :second|",
              shown(4));
    // Drive D starts at its own first item, drive C after its last toggle.
    EXPECT_EQ(1, host.calls("menu")[3].Regs.CX & 0xFF);
    // The cursor outlives the drive change although the marks do not: the toggle at 2 left it at
    // 3.
    EXPECT_EQ(3, host.calls("menu")[4].Regs.CX & 0xFF);
    EXPECT_EQ("", opened());
}

TEST_F(KobRunTest, TheMergedMenuShowsAgainAfterADriveRequestBeforeAChoiceOpens) {
    host.menu(kMenuDrive, 2);
    // This choice answers the menu shown after the drive request and opens nothing; the menu comes
    // up a third time, and the choice there opens B.TXT.
    host.menu(kMenuChosen, 1);
    host.menu(kMenuChosen, 2);
    EXPECT_EQ(kExitNormal, run(std::string("@DispMode Merge\r\n") + kTwoEntries +
                               "D:\\D.TXT;drive d\r\n"));
    ASSERT_EQ(3u, host.calls("menu").size());
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(" KOB 0.9   AllSel | C:\\A.TXT                        :first|"
                  " C:\\B.TXT                        :second|"
                  " D:\\D.TXT                        :drive d|",
                  shown(n))
            << n;
    }
    EXPECT_EQ("C:\\B.TXT", opened());
}

struct VersionCase {
    uint16_t Version;
    std::string Opened;
};

// The same answer, a toggle at position 1, marks the first item for versions 135 and 200 but the
// second for 130 and 134, so the change lies between 134 and 135.
TEST(KobRun, TheHostVersionDecidesWhichItemAToggleMarks) {
    const std::vector<VersionCase> cases = {
        {135, "C:\\A.TXT"}, {200, "C:\\A.TXT"}, {130, "C:\\B.TXT"}, {134, "C:\\B.TXT"}};
    for (const VersionCase& c : cases) {
        FakeHost host;
        DefinitionFile def;
        host.Version = c.Version;
        host.menu(kMenuToggled, 1);
        host.menu(kMenuChosen, 3);  // the marks decide, not the position
        EXPECT_EQ(kExitNormal, run_kob(&def, kTwoEntries)) << c.Version;
        ASSERT_EQ(1u, host.calls("open").size()) << c.Version;
        EXPECT_EQ(c.Opened, host.calls("open")[0].Text) << c.Version;
    }
}

TEST_F(KobRunTest, AChoiceInAMenuWithoutItemsOpensNothing) {
    host.menu(kMenuChosen, 1);
    host.menu(kMenuToggled, 1);
    host.leave();
    // The only entry is on drive D while the menu shows drive C. The "Nothing" line is no item, so
    // neither the choice nor the toggle may open or mark it.
    EXPECT_EQ(kExitNormal, run("D:\\D.TXT;drive d\r\n"));
    ASSERT_EQ(3u, host.calls("menu").size());
    EXPECT_EQ(" KOB 0.9   Drive[C] |Nothing |", shown(2));
    EXPECT_EQ("", opened());
    EXPECT_EQ(0, Last.Marks.MarkCount);
}

}  // namespace
