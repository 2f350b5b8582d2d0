/*
 * Passes menu texts to run_host_menu with a fake host in place of the real one, then reads the
 * recorded call to see the width, count and pieces the host was given. The caller's side is
 * checked too: the text, the cursor, the result and the number of heap blocks still live. A
 * FakeHost has to exist before the call, because the assertions read what it recorded.
 */
#include "menu/menu_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/platform_hooks.h"
#include "testing/fake_host.h"

namespace {

const std::string kDriveHeader = " KOB 0.9   Drive[C] ";  // 20 bytes
const std::string kMergedHeader = " KOB 0.9   AllSel ";    // 18 bytes

// The text holds no ',', so an item stays one piece and only its length affects the record.
std::string item(size_t length) {
    std::string s = " C:\\X";
    s.resize(length, 'x');
    return s;
}

struct RecordCase {
    std::string Text;
    uint8_t Width;
    uint8_t Count;
};

TEST(RunHostMenu, RecordGivesWidthCountAndPieces) {
    // Items of 40, 52 and 60 bytes give a width of 53: the 52-byte piece is the longest that a ','
    // ends, and the 60 bytes after the last ',' do not count. An empty text measures nothing, so
    // its width is 0 + 1.
    const std::vector<RecordCase> cases = {
        {kDriveHeader + ",Nothing ", 21, 1},
        {kMergedHeader + ",Nothing ", 19, 1},
        {kDriveHeader + "," + item(120), 21, 1},  // one item is never measured
        {kMergedHeader + "," + item(60), 19, 1},
        {kDriveHeader + "," + item(40) + "," + item(52) + "," + item(60), 53, 3},
        {kDriveHeader + "," + item(38) + "," + item(38) + "," + item(34), 39, 3},
        {kDriveHeader + "," + item(30) + "," + item(90), 31, 2},  // the longest is last
        {"", 1, 0},
        {",", 1, 1},
    };
    for (const RecordCase& c : cases) {
        FakeHost host;
        int16_t cursor = 1;
        EXPECT_EQ(-1, run_host_menu(c.Text.c_str(), &cursor)) << c.Text;
        ASSERT_EQ(1u, host.calls("menu").size()) << c.Text;
        RecordedCall call = host.calls("menu")[0];
        EXPECT_EQ(c.Width, call.Width) << c.Text;
        EXPECT_EQ(c.Count, call.Count) << c.Text;
        // Joining the pieces with ',' must give back the whole text, which shows that the split
        // loses no byte.
        std::string joined;
        for (size_t i = 0; i < call.Entries.size(); ++i) {
            joined += (i ? "," : "") + call.Entries[i];
        }
        EXPECT_EQ(c.Text, joined) << c.Text;
        EXPECT_EQ(0, platform_test_live_blocks()) << c.Text;
    }
}

TEST(RunHostMenu, RecordIsTextLengthPlusThreeBytes) {
    FakeHost host;
    std::string text = kDriveHeader + ",Nothing ";  // 29 bytes
    int16_t cursor = 1;
    run_host_menu(text.c_str(), &cursor);
    // The record's strings end 2 + 29 + 1 bytes after its start.
    RecordedCall call = host.calls("menu")[0];
    // Two header bytes, then 20 + 1 and 8 + 1 for the two pieces with their NULs, make 32, which
    // is 29 + 3.
    size_t end = 2;
    for (const std::string& e : call.Entries) end += e.size() + 1;
    EXPECT_EQ(text.size() + 3, end);
}

TEST(RunHostMenu, TextIsUntouchedAndResultAndCursorPassThrough) {
    // 300 does not fit in a byte, so a result narrowed to eight bits would fail here.
    for (int16_t result : {-3, -2, -1, 0, 1, 2, 3, 300}) {
        FakeHost host;
        host.menu(result, 7);
        char text[] = " KOB 0.9   Drive[C] , C:\\A:one, C:\\B:two";
        const std::string before = text;
        int16_t cursor = 1;
        EXPECT_EQ(result, run_host_menu(text, &cursor)) << result;
        EXPECT_EQ(7, cursor) << result;
        EXPECT_EQ(before, text) << result;
        EXPECT_EQ(0, platform_test_live_blocks()) << result;
    }
}

TEST(RunHostMenu, CursorReachesHostAsItsLowByteOnly) {
    FakeHost host;
    int16_t cursor = 0x0203;
    run_host_menu(" KOB,Nothing ", &cursor);
    EXPECT_EQ(0x03, host.calls("menu")[0].Regs.CX & 0xFF);
}

TEST(RunHostMenu, FailedAllocationDoesNotCallTheHost) {
    FakeHost host;
    // With no allocation allowed to succeed, the record cannot be made, so the function returns
    // before it reaches the host or the cursor.
    platform_test_fail_allocations_after(0);
    int16_t cursor = 4;
    EXPECT_EQ(kMenuOutOfMemory, run_host_menu(" KOB,Nothing ", &cursor));
    EXPECT_EQ(4, cursor);
    EXPECT_TRUE(host.calls("menu").empty());
}

}  // namespace
