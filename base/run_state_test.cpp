/*
 * Checks the load state and the clearing of one drive's marks. The tests share the global
 * RunState, so each begins with run_state_reset.
 */
#include "base/run_state.h"

#include <gtest/gtest.h>

namespace {

TEST(RunState, LoadValues) {
    run_state_reset();
    EXPECT_EQ(kPerDriveMenu, RunState.DisplayMode);
    EXPECT_EQ(0, RunState.MarkCount);
    EXPECT_EQ(0, RunState.HostVersion);
    // A reset leaves mark cells as zero bytes; the next test therefore fills the table with
    // kUnmarked itself.
    EXPECT_EQ(0, RunState.MarkTable[0][0]);
    EXPECT_EQ(0, RunState.CursorTable[25]);
    EXPECT_EQ(nullptr, RunState.MenuBuffer);
}

TEST(ClearDriveMarks, ClearsOnlyItsRow) {
    run_state_reset();
    for (auto& row : RunState.MarkTable) {
        for (char& cell : row) cell = kUnmarked;
    }
    RunState.CurrentDrive = 2;
    RunState.MarkTable[2][0] = kMarked;
    // Cell 99 is the last of the row, so a clear that stops one short fails.
    RunState.MarkTable[2][99] = kMarked;
    RunState.MarkTable[3][5] = kMarked;  // not a valid state, but shows the row is kept
    RunState.MarkCount = 2;

    clear_drive_marks(2);
    for (int i = 0; i < kMaxItems; ++i) EXPECT_EQ(kUnmarked, RunState.MarkTable[2][i]) << i;
    EXPECT_EQ(0, RunState.MarkCount);
    EXPECT_EQ(kMarked, RunState.MarkTable[3][5]);

    clear_drive_marks(2);  // a row without marks stays as it is
    for (int i = 0; i < kMaxItems; ++i) EXPECT_EQ(kUnmarked, RunState.MarkTable[2][i]) << i;
    EXPECT_EQ(0, RunState.MarkCount);
}

TEST(ClearDriveMarks, IgnoresADriveOutsideTheTable) {
    run_state_reset();
    // A count of 1 shows that the range check returns before MarkCount is zeroed.
    RunState.MarkCount = 1;
    clear_drive_marks(-1);
    clear_drive_marks(kMaxDrives);
    EXPECT_EQ(1, RunState.MarkCount);
}

}  // namespace
