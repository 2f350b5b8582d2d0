/*
 * Checks the values a new MarkState holds, and that clearing a drive blanks its whole row and the
 * count but nothing else.
 */
#include "menu/marks.h"

#include <gtest/gtest.h>

namespace {

TEST(MarkState, LoadValues) {
    MarkState marks;
    EXPECT_EQ(0, marks.MarkCount);
    EXPECT_EQ(0, marks.MarkTable[0][0]);
    EXPECT_EQ(0, marks.CursorTable[25]);
}

TEST(ClearDriveMarks, ClearsOnlyItsRow) {
    MarkState marks;
    for (auto& row : marks.MarkTable) {
        for (char& cell : row) cell = kUnmarked;
    }
    marks.MarkTable[2][0] = kMarked;
    // The last cell of the row, which a fill one byte short would leave marked.
    marks.MarkTable[2][99] = kMarked;
    marks.MarkTable[3][5] = kMarked;  // not a valid state, but shows the row is kept
    marks.MarkCount = 2;

    clear_drive_marks(&marks, 2);
    for (int i = 0; i < kMaxItems; ++i) EXPECT_EQ(kUnmarked, marks.MarkTable[2][i]) << i;
    EXPECT_EQ(0, marks.MarkCount);
    EXPECT_EQ(kMarked, marks.MarkTable[3][5]);

    clear_drive_marks(&marks, 2);  // a row without marks stays as it is
    for (int i = 0; i < kMaxItems; ++i) EXPECT_EQ(kUnmarked, marks.MarkTable[2][i]) << i;
    EXPECT_EQ(0, marks.MarkCount);
}

TEST(ClearDriveMarks, IgnoresADriveOutsideTheTable) {
    MarkState marks;
    marks.MarkCount = 1;
    clear_drive_marks(&marks, -1);
    // kMaxDrives is the first number past the table; the count must survive as well as the rows.
    clear_drive_marks(&marks, kMaxDrives);
    EXPECT_EQ(1, marks.MarkCount);
}

}  // namespace
