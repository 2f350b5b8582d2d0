/*
 * Has a fake host give chosen menu answers to dispatch_menu and checks the loop state returned,
 * the marks, the stored cursors, the current drive and the calls the host received. The fixture
 * lays out the menu text by hand, so the text, ItemListStart, ItemCount and the path lengths must
 * agree with each other. State in run carries over from one answer to the next, which lets a test
 * play a sequence; tests that loop over cases reset what the next case depends on.
 */
#include "menu/dispatch_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/limits.h"
#include "kob_texts.h"
#include "platform/platform.h"
#include "testing/fake_host.h"
#include "testing/platform_hooks.h"
#include "testing/run_parts.h"

namespace {

constexpr int16_t kDriveC = 2;

// Three items whose paths fill their tokens exactly.
const char kThreeItems[] = " KOB 0.9   Drive[C] , C:\\A.TXT:, C:\\B.TXT:, C:\\C.TXT:";
constexpr int16_t kItems = 3;
// The length of "C:\A.TXT", without the ':' that ends the path in the item.
constexpr uint8_t kPathBytes = 8;

// A run on drive C, just started, with a three-item menu text in MenuBuffer.
class DispatchMenuTest : public ::testing::Test {
  protected:
    DispatchMenuTest() {
        // Version 1.35, the first whose toggles name a position from 1 instead of an index from 0.
        run.Drives.HostVersion = 135;
        run.Drives.DriveCount = kMaxDrives;
        run.Drives.CurrentDrive = kDriveC;
        for (auto& row : run.Marks.MarkTable) std::fill(std::begin(row), std::end(row), ' ');
        std::fill(std::begin(run.Marks.CursorTable), std::end(run.Marks.CursorTable), 1);
        run.Menu.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
        std::fill(run.Menu.MenuBuffer, run.Menu.MenuBuffer + kMenuBufferSize, '\0');
        // std::end of the array lies past its NUL, so the terminator is copied too.
        std::copy(std::begin(kThreeItems), std::end(kThreeItems), run.Menu.MenuBuffer);
        // The first ',' ends the header, so the list starts at the blank that is the first item's
        // mark.
        run.Menu.ItemListStart = run.Menu.MenuBuffer + std::string(kThreeItems).find(',') + 1;
        run.Menu.ItemCount = kItems;
        for (int i = 0; i < kItems; ++i) run.Menu.Items[i].PathLength = kPathBytes;
    }
    ~DispatchMenuTest() override {
        platform_free(run.Menu.MenuBuffer);
        run.Menu.MenuBuffer = nullptr;
    }

    // Has the host answer result with cursor, and dispatches once.
    int16_t answer(int16_t result, int16_t cursor, int16_t state = kLoopBuild) {
        host.menu(result, cursor);
        return dispatch_menu(state, &run.Menu, &run.Marks, &run.Drives, &run.Work);
    }

    // Each message is followed by '|', so one comparison checks their number, order and text.
    std::string messages() const {
        std::string out;
        for (const RecordedCall& c : host.calls("message")) out += c.Text + "|";
        return out;
    }

    // Row CurrentDrive's first cells, one character per mark.
    std::string row(int16_t drive = kDriveC) const {
        // Five cells show the three items and two cells past them, where a stray toggle would
        // appear.
        return std::string(run.Marks.MarkTable[drive], run.Marks.MarkTable[drive] + 5);
    }

    // Counts the cells of the whole row, so that a test can hold MarkCount against what the table
    // really contains.
    int marks_in(int16_t drive) const {
        return static_cast<int>(std::count(std::begin(run.Marks.MarkTable[drive]),
                                           std::end(run.Marks.MarkTable[drive]), '*'));
    }

    FakeHost host;
    TestRun run;
};

TEST_F(DispatchMenuTest, ShowsTheMenuFromTheDrivesStoredCursor) {
    run.Marks.CursorTable[kDriveC] = 0x0104;  // only the low byte reaches the host
    // The answer -1 leaves the menu, so the showing changes no mark or cursor.
    answer(-1, 0);
    ASSERT_EQ(1u, host.calls("menu").size());
    EXPECT_EQ(4, host.calls("menu")[0].Regs.CX & 0xFF);
    // The three ',' split the text into four entries. The header is entry 0, which makes entry 2
    // the second item.
    ASSERT_EQ(4u, host.calls("menu")[0].Entries.size());
    EXPECT_EQ(" C:\\B.TXT:", host.calls("menu")[0].Entries[2]);
}

struct ResultCase {
    int16_t Result;
    int16_t State;
    int16_t Returns;
    std::string Messages;
    // The kinds of host call in the order they were made, separated by blanks.
    std::string Kinds;
};

TEST_F(DispatchMenuTest, ActsOnEachResult) {
    const std::string oom = std::string(kTextOutOfMemory) + "|";
    const std::string bad = std::string(kTextMenuBadResult) + "|";
    // The results 3, -3, 32767 and -32768 have no row in kMenuActions, so dispatch_menu falls out
    // of its search, shows the bad-result message and ends the loop.
    const std::vector<ResultCase> cases = {
        {-1, kLoopBuild, kLoopEnd, "", "menu"},
        {-1, kLoopShowAgain, kLoopEnd, "", "menu"},
        {-2, kLoopBuild, kLoopEnd, oom, "menu message"},
        {3, kLoopBuild, kLoopEnd, bad, "menu message"},
        {-3, kLoopBuild, kLoopEnd, bad, "menu message"},
        {32767, kLoopShowAgain, kLoopEnd, bad, "menu message"},
        {-32768, kLoopBuild, kLoopEnd, bad, "menu message"},
        {0, kLoopBuild, kLoopEnd, "", "menu open"},
        {0, kLoopShowAgain, kLoopBuild, "", "menu"},  // a menu without items opens nothing
    };
    for (const ResultCase& c : cases) {
        host.Calls.clear();
        EXPECT_EQ(c.Returns, answer(c.Result, 2, c.State)) << c.Result << " in " << c.State;
        EXPECT_EQ(c.Messages, messages()) << c.Result << " in " << c.State;
        EXPECT_EQ(c.Kinds, host.kinds()) << c.Result << " in " << c.State;
        for (const RecordedCall& m : host.calls("message")) EXPECT_EQ(0, m.Regs.CX);
    }
}

TEST_F(DispatchMenuTest, ARecordThatCannotBeAllocatedEndsWithTheMessage) {
    // The menu text is already allocated, so the first allocation to fail is the record in
    // run_host_menu. That returns before calling the host, which is why no "menu" call is
    // recorded.
    platform_test_fail_allocations_after(0);
    EXPECT_EQ(kLoopEnd, answer(0, 1));
    EXPECT_EQ("message", host.kinds());
    EXPECT_EQ(std::string(kTextOutOfMemory) + "|", messages());
}

TEST_F(DispatchMenuTest, AChoiceOpensTheChosenPositionOrTheMarks) {
    EXPECT_EQ(kLoopEnd, answer(0, 2));
    ASSERT_EQ(1u, host.calls("open").size());
    EXPECT_EQ("C:\\B.TXT", host.calls("open")[0].Text);

    host.Calls.clear();
    // The third item is marked before the first, yet they open in menu order. Once there are
    // marks, the cursor's own item, B.TXT, is not opened.
    answer(kMenuToggled, 3);
    answer(kMenuToggled, 1);
    EXPECT_EQ(kLoopEnd, answer(0, 2));
    ASSERT_EQ(2u, host.calls("open").size());
    EXPECT_EQ("C:\\A.TXT", host.calls("open")[0].Text);
    EXPECT_EQ("C:\\C.TXT", host.calls("open")[1].Text);
    EXPECT_EQ(0, run.Marks.MarkCount);
}

struct ToggleCase {
    int16_t HostVersion;
    int16_t Cursor;
    std::string Row;
    // The position after the toggled item, index + 2. Toggling the third item (index 2) stores 4,
    // although the menu has only three items.
    int16_t StoredCursor;
};

TEST_F(DispatchMenuTest, TheHostVersionDecidesBetweenPositionAndIndex) {
    // Position 3 on version 135 and index 2 on version 130 both name the third item, so both rows
    // expect the same cell and stored cursor.
    const std::vector<ToggleCase> cases = {
        {135, 3, "  *  ", 4},  // from 1.35 on: a position
        {136, 1, "*    ", 2},
        {130, 2, "  *  ", 4},  // before: an index
        {134, 0, "*    ", 2},
        {-1, 1, " *   ", 3},  // a version above 327.67 compares as negative
    };
    for (const ToggleCase& c : cases) {
        run.Drives.HostVersion = c.HostVersion;
        // Without this the mark of the case before would stay, and MarkCount would not be 1.
        clear_drive_marks(&run.Marks, kDriveC);
        EXPECT_EQ(kLoopBuild, answer(kMenuToggled, c.Cursor)) << c.HostVersion;
        EXPECT_EQ(c.Row, row()) << c.HostVersion;
        EXPECT_EQ(1, run.Marks.MarkCount) << c.HostVersion;
        EXPECT_EQ(c.StoredCursor, run.Marks.CursorTable[kDriveC]) << c.HostVersion;
    }
}

TEST_F(DispatchMenuTest, TogglingTwiceRestoresTheMark) {
    answer(kMenuToggled, 2);
    answer(kMenuToggled, 2, kLoopShowAgain);  // the state does not matter
    EXPECT_EQ("     ", row());
    EXPECT_EQ(0, run.Marks.MarkCount);
    // Both toggles hit index 1 and store 3; the second does not move the cursor further.
    EXPECT_EQ(3, run.Marks.CursorTable[kDriveC]);
}

TEST_F(DispatchMenuTest, AToggleOutsideTheItemsIsIgnored) {
    // Leaves one mark and a stored cursor of 3, so that any change by an ignored toggle shows.
    answer(kMenuToggled, 2);
    for (int16_t version : {135, 130}) {
        run.Drives.HostVersion = version;
        for (int16_t cursor : {-5, -1, 0, 3, 4, 100, 101, 300, 32767, -32768}) {
            // The values that name an item are 1 to 3 for version 135 and 0 to 2 for version 130.
            // The others must be ignored, so 0 is tried on the first version and 3 on the second.
            int first = version == 135 ? 1 : 0;
            if (cursor >= first && cursor < first + kItems) continue;
            EXPECT_EQ(kLoopBuild, answer(kMenuToggled, cursor)) << version << " " << cursor;
            EXPECT_EQ(" *   ", row()) << version << " " << cursor;
            EXPECT_EQ(1, run.Marks.MarkCount) << version << " " << cursor;
            EXPECT_EQ(3, run.Marks.CursorTable[kDriveC]) << version << " " << cursor;
        }
    }
    // An index past the end of a row would land in a later drive's row, so every row is counted.
    for (int16_t d = 0; d < kMaxDrives; ++d) {
        EXPECT_EQ(d == kDriveC ? 1 : 0, marks_in(d)) << d;
    }
}

TEST_F(DispatchMenuTest, AMenuWithoutItemsTakesNoToggle) {
    run.Menu.ItemCount = 0;
    EXPECT_EQ(kLoopBuild, answer(kMenuToggled, 1, kLoopShowAgain));
    EXPECT_EQ(0, run.Marks.MarkCount);
    EXPECT_EQ(0, marks_in(kDriveC));
}

struct DriveCase {
    int16_t From;
    uint16_t DriveCount;
    int16_t Cursor;
    int16_t To;
    bool BadCursor;
};

TEST_F(DispatchMenuTest, TheDriveStepStaysWithinTheDrives) {
    // Cursor 1 asks for the previous drive and 2 for the next. With five drives the last is number
    // 4, so a step from 3 moves and a step from 4 stays.
    const std::vector<DriveCase> cases = {
        {2, 26, 1, 1, false},  {2, 26, 2, 3, false},  {0, 26, 1, 0, false},
        {25, 26, 2, 25, false}, {4, 5, 2, 4, false},  {3, 5, 2, 4, false},
        {0, 1, 2, 0, false},   {2, 26, 0, 2, true},   {2, 26, 3, 2, true},
        {2, 26, -1, 2, true},
    };
    for (const DriveCase& c : cases) {
        host.Calls.clear();
        run.Drives.CurrentDrive = c.From;
        run.Drives.DriveCount = c.DriveCount;
        run.Marks.MarkTable[c.From][0] = '*';
        run.Marks.MarkCount = 1;
        EXPECT_EQ(kLoopBuild, answer(kMenuDrive, c.Cursor)) << c.From << " " << c.Cursor;
        EXPECT_EQ(c.To, run.Drives.CurrentDrive) << c.From << " " << c.Cursor;
        bool moved = c.To != c.From;
        // A step that stops at either end, or a bad cursor, must keep the marks; only a real move
        // clears them.
        EXPECT_EQ(moved ? 0 : 1, marks_in(c.From)) << c.From << " " << c.Cursor;
        EXPECT_EQ(moved ? 0 : 1, run.Marks.MarkCount) << c.From << " " << c.Cursor;
        EXPECT_EQ(c.BadCursor ? std::string(kTextMenuBadCursor) + "|" : "", messages())
            << c.From << " " << c.Cursor;
        // A case that did not move leaves its mark behind, which would spoil a later case on the
        // same drive.
        clear_drive_marks(&run.Marks, c.From);
    }
}

TEST_F(DispatchMenuTest, MarksAreClearedByAMoveToTheNextDriveAndBack) {
    answer(kMenuToggled, 1);
    answer(kMenuToggled, 3);
    EXPECT_EQ("* *  ", row());
    EXPECT_EQ(kLoopBuild, answer(kMenuDrive, 2));
    EXPECT_EQ(kDriveC + 1, run.Drives.CurrentDrive);
    EXPECT_EQ(0, run.Marks.MarkCount);
    // Toggles on drive C leave drive D's cursor where the fixture put it.
    EXPECT_EQ(1, run.Marks.CursorTable[kDriveC + 1]);
    EXPECT_EQ(kLoopBuild, answer(kMenuDrive, 1));
    EXPECT_EQ(kDriveC, run.Drives.CurrentDrive);
    EXPECT_EQ("     ", row());
    EXPECT_EQ(0, run.Marks.MarkCount);
    // Drive C's menu starts after the last item toggled there.
    answer(-1, 0);
    EXPECT_EQ(4, host.calls("menu").back().Regs.CX & 0xFF);
    // Two toggles and the step forward are showings 0 to 2, so showing 3 is the one made on drive
    // D.
    EXPECT_EQ(1, host.calls("menu")[3].Regs.CX & 0xFF);  // drive D's own
}

TEST_F(DispatchMenuTest, TheMergedMenuShowsAgainOnADriveRequest) {
    run.Menu.DisplayMode = kMergedMenu;
    answer(kMenuToggled, 1);
    // 7 is no drive step, but the merged mode is tested before the cursor, so no bad-cursor
    // message appears.
    for (int16_t cursor : {1, 2, 7}) {
        host.Calls.clear();
        EXPECT_EQ(kLoopShowAgain, answer(kMenuDrive, cursor)) << cursor;
        EXPECT_EQ("menu", host.kinds()) << cursor;
        EXPECT_EQ(kDriveC, run.Drives.CurrentDrive);
        EXPECT_EQ(1, run.Marks.MarkCount);
    }
}

}  // namespace
