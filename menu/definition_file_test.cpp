/*
 * Checks what one reading of the definition file leaves behind: the return code, the display mode,
 * the message for a file that cannot be opened and the menu text kept for the first build. A case
 * writes its bytes through def_, reads them, then looks at run.Menu or at the calls the fake host
 * recorded. The second fixture allocates MenuBuffer, so the same reading also writes menu text,
 * which build_menu_text takes if it still fits the mode, drive and marks.
 */
#include "menu/definition_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kob_texts.h"
#include "menu/menu_text.h"
#include "testing/definition_file.h"
#include "testing/fake_host.h"
#include "testing/run_parts.h"

namespace {

class DisplayModeTest : public testing::Test {
   protected:
    // Writes the file and reads it; returns read_display_mode's code.
    int16_t read(const std::string& bytes) {
        // Set back before each reading: a mode left merged by the case before would pass for a
        // result, and read_definition_once does not look for the directive when the mode is
        // already merged.
        run.Menu.DisplayMode = kPerDriveMenu;
        def_.write(bytes);
        return read_display_mode(&run.Menu, &run.Marks, &run.Drives, &run.Work);
    }

    FakeHost host_;
    TestRun run;
    // Members are built in order, so run.Work exists before def_ gets its address.
    DefinitionFile def_{&run.Work};
};

TEST_F(DisplayModeTest, MergeDirectiveSelectsMergedMenu) {
    // The value only has to begin with Merge, so Merged and a much longer word count too. Blanks
    // or tabs before it may be missing, and quotes around or inside it drop out.
    const std::string lines[] = {
        "@DispMode Merge\r\n",      "@DispModeMerge\r\n",
        "@DispMode Merged\r\n",     "@DispMode Merge;x\r\n",
        "@DispMode\tMerge\r\n",     "@DispMode \"Merge\"\r\n",
        "@DispMode \t Merge  \r\n", "@DispMode Merge:x\r\n",
        "@DispMode Merge\n",        "@DispMode Merge",
        "@DispMode M\"erg\"e\r\n",  "@DispMode MergeWithAVeryLongValueWord\r\n",
    };
    for (const std::string& line : lines) {
        EXPECT_EQ(0, read(line)) << line;
        EXPECT_EQ(kMergedMenu, run.Menu.DisplayMode) << line;
    }
}

TEST_F(DisplayModeTest, OtherLinesKeepPerDriveMenu) {
    // Case matters, and '@' must be the first byte of the line. The two strings with a NUL give
    // their length, 18, because a plain literal would end at the NUL and lose the bytes after it.
    const std::string lines[] = {
        "@DispMode merge\r\n",
        "@dispmode Merge\r\n",
        " @DispMode Merge\r\n",
        "@DispMode Mer ge\r\n",
        "@DispMode :Merge\r\n",
        "@DispMode ;Merge\r\n",
        "@DispMode\r\n",
        "@DispMode",
        "@DispModeX Merge\r\n",
        "@DispMode \" \"Merge\r\n",
        "@DispMode All\r\n",
        "C:\\Merge\r\n",
        ";@DispMode Merge\r\n",
        std::string("@DispMode Mer\0ge\r\n", 18),
        std::string("@Disp\0Mode Merge\r\n", 18),
        "",
    };
    for (const std::string& line : lines) {
        EXPECT_EQ(0, read(line)) << line;
        EXPECT_EQ(kPerDriveMenu, run.Menu.DisplayMode) << line;
    }
}

TEST_F(DisplayModeTest, LaterMergeDirectiveTakesEffect) {
    // A value other than Merge does not end the search, and neither does an entry line after it.
    EXPECT_EQ(0, read("@DispMode All\r\nC:\\X\r\n@DispMode Merge\r\n"));
    EXPECT_EQ(kMergedMenu, run.Menu.DisplayMode);
}

TEST_F(DisplayModeTest, DirectiveAfterManyEntryLinesTakesEffect) {
    std::string file;
    // 150 entries go past the hundred a menu can hold, yet the search must still reach the last
    // line, which has no line end.
    for (int i = 0; i < 150; ++i) file += "C:\\FILE" + std::to_string(i) + ".TXT ;x\r\n";
    EXPECT_EQ(0, read(file + "@DispMode Merge"));
    EXPECT_EQ(kMergedMenu, run.Menu.DisplayMode);
}

TEST_F(DisplayModeTest, TheRestOfALongLineIsNeverAnotherLine) {
    // A directive past the 255th byte belongs to the remark it ends.
    const std::string tails[] = {
        ";" + std::string(254, 'x') + "@DispMode Merge\r\n",
        ";" + std::string(254, 'x') + std::string(300, 'y') + "@DispMode Merge\r\n",
        ";" + std::string(253, 'x') + "\r@DispMode Merge\r\n",
    };
    // The directive starts at byte 256 in the first text (1 + 254 bytes before it) and at byte 556
    // in the second. In the third it follows a lone CR at byte 255, which does not end the line.
    for (const std::string& file : tails) {
        run.Menu.DisplayMode = kPerDriveMenu;
        EXPECT_EQ(0, read(file));
        EXPECT_EQ(kPerDriveMenu, run.Menu.DisplayMode) << file.size();
    }
    // The line after the long one is a line again.
    EXPECT_EQ(0, read(";" + std::string(600, 'x') + "\r\n@DispMode Merge\r\n"));
    EXPECT_EQ(kMergedMenu, run.Menu.DisplayMode);
    run.Menu.DisplayMode = kPerDriveMenu;
    // The line feed is itself the 255th byte, so nothing of this line is left to pass over. A
    // reader that skipped to the next line end after every full buffer would lose the directive.
    EXPECT_EQ(0, read(std::string(254, ';') + "\n@DispMode Merge"));
    EXPECT_EQ(kMergedMenu, run.Menu.DisplayMode) << "a line of exactly 255 bytes";
}

TEST_F(DisplayModeTest, MissingFileIsReported) {
    def_.remove();
    // Called directly, since read() would write the file again.
    EXPECT_EQ(1, read_display_mode(&run.Menu, &run.Marks, &run.Drives, &run.Work));
    EXPECT_EQ(kPerDriveMenu, run.Menu.DisplayMode);
    char expected[kLineBufferSize];
    snprintf(expected, sizeof expected, kTextDefinitionUnreadable, def_.path().c_str());
    ASSERT_EQ(1u, host_.calls("message").size());
    EXPECT_EQ(expected, host_.calls("message")[0].Text);
    EXPECT_EQ(0, host_.calls("message")[0].Regs.CX);
}

TEST_F(DisplayModeTest, ReadingLeavesNoFileOpen) {
    // The platform holds only a few handles: a reader that forgot to close
    // would run out of them long before this ends.
    def_.write("@DispMode All\r\n");
    for (int i = 0; i < 20; ++i) ASSERT_EQ(0, read_display_mode(&run.Menu, &run.Marks, &run.Drives, &run.Work)) << i;
}

// The reading of the display mode as the driver makes it: with MenuBuffer
// allocated, it writes the first menu text in the same pass.
class FirstReadingTest : public DisplayModeTest {
   protected:
    FirstReadingTest() {
        run.Menu.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
        run.Drives.CurrentDrive = 2;
        // An item's text begins with its mark cell, so a cell of 0 would end the menu text there.
        memset(run.Marks.MarkTable, kUnmarked, sizeof run.Marks.MarkTable);
    }
    ~FirstReadingTest() override { platform_free(run.Menu.MenuBuffer); }

    int16_t build() { return build_menu_text(&run.Menu, &run.Marks, &run.Drives, &run.Work); }
};

TEST_F(FirstReadingTest, OnePassServesTheFirstBuildUnlessTheDirectiveFollowsAnEntry) {
    struct Case {
        std::string File;
        int16_t Mode;
        // Whether the reading leaves a text that the build can take without reading the lines
        // again.
        bool OnePass;
        int16_t Result;
    };
    const Case cases[] = {
        {"C:\\A.TXT\r\n;x\r\nD:\\B.TXT\r\n", kPerDriveMenu, true, kMenuTextItems},
        {"@DispMode Merge\r\nD:\\B.TXT\r\n", kMergedMenu, true, kMenuTextItems},
        {";x\r\n@DispMode All\r\n@DispMode Merge\r\nD:\\B.TXT\r\n", kMergedMenu, true, kMenuTextItems},
        // Written as drive C's menu up to the directive: read again.
        {"D:\\B.TXT\r\n@DispMode Merge\r\n", kMergedMenu, false, kMenuTextItems},
        {"C:\\A.TXT\r\n@DispMode All\r\n", kPerDriveMenu, true, kMenuTextItems},
        {"D:\\B.TXT\r\n", kPerDriveMenu, true, kMenuTextEmpty},
        {"", kPerDriveMenu, true, kMenuTextEmpty},
    };
    // In the fourth case D:\B.TXT is not on drive C's menu but still counts as an entry seen. The
    // directive after it therefore drops the writer, whose mode stays per-drive while DisplayMode
    // is merged, and First.Ready stays 0. Remarks and other directives do not count as entries, so
    // the third case goes on in one pass.
    for (const Case& c : cases) {
        EXPECT_EQ(0, read(c.File)) << c.File;
        EXPECT_EQ(c.Mode, run.Menu.DisplayMode) << c.File;
        EXPECT_EQ(c.OnePass, run.Menu.First.Ready == 1) << c.File;
        EXPECT_EQ(c.Result, build()) << c.File;
        EXPECT_EQ(0, run.Menu.First.Ready) << c.File;
    }
}

TEST_F(FirstReadingTest, AFileGoneBeforeTheFirstBuildIsReported) {
    EXPECT_EQ(0, read("C:\\A.TXT\r\n"));
    std::string before(run.Menu.MenuBuffer);
    def_.remove();
    // The build opens the file even when the first text is ready, so a missing file is reported
    // and the text in MenuBuffer stays as it was.
    EXPECT_EQ(kMenuTextUnreadable, build());
    EXPECT_EQ(1u, host_.calls("message").size());
    EXPECT_EQ(before, run.Menu.MenuBuffer);
}

}  // namespace
