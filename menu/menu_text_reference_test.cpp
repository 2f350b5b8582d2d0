// KOB's reading of the definition file against the plain reading of every
// line (testing/reference_menu_text.h), on random files: the display mode
// and every byte of the menu text must be the same, whichever lines the
// reading skips.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "menu/definition_file.h"
#include "menu/menu_text.h"
#include "platform/platform.h"
#include "testing/definition_file.h"
#include "testing/fake_host.h"
#include "testing/reference_menu_text.h"
#include "testing/run_parts.h"

namespace {

// Random definition files with every kind of line the rules tell apart.
class RandomDefinition {
   public:
    explicit RandomDefinition(uint32_t seed) : rng_(seed) {}

    int below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

    // A file of lines, some of them long, sometimes without an end on the last.
    std::string file() {
        std::string out;
        // Now and then a file of many entries for one drive: the limits.
        char many = chance(15) ? drive_letter() : 0;
        int lines = many || chance(10) ? 150 + below(250) : below(40);
        for (int i = 0; i < lines; ++i) out += line(many);
        if (chance(30) && !out.empty()) out.pop_back();
        return out;
    }

   private:
    char drive_letter() {
        const char letters[] = "CcCcADdZzb";
        return letters[below(sizeof letters - 1)];
    }

    std::string line_end() {
        const char* ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\r\r\n", ""};
        return ends[below(7)];
    }

    // A byte of any kind: CP932 lead and trail bytes, controls, NUL,
    // separators, the directive's first byte.
    char any_byte() {
        const char common[] = "abcXYZ019 \t;:,\\.$R@\"";
        switch (below(6)) {
            case 0: return static_cast<char>(0x81 + below(0x1f));  // a lead byte
            case 1: return static_cast<char>(0x40 + below(0xbd));  // a trail byte
            case 2: return static_cast<char>(below(0x20));         // a control byte, NUL and LF among them
            default: return common[below(sizeof common - 1)];
        }
    }

    std::string bytes(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            char b = any_byte();
            if (b != '\n') out += b;
        }
        return out;
    }

    std::string directive() {
        const char* values[] = {"Merge", "All", "merge", "\"Merge\"", "Merged", ":Merge", " Merge", "Mer ge", ""};
        const char* keys[] = {"@DispMode ", "@DispMode", "@dispmode ", "@Other ", "@"};
        return std::string(keys[below(5)]) + values[below(9)];
    }

    std::string entry(char drive) {
        std::string path = std::string(1, drive ? drive : drive_letter()) + ":\\";
        int segments = 1 + below(4);
        for (int s = 0; s < segments; ++s) path += bytes(1 + below(chance(10) ? 40 : 10)) + "\\";
        if (chance(5)) path += std::string(80, 'p');  // a token too long for an item
        std::string tail;
        if (chance(70)) {
            tail = std::string(chance(50) ? " " : "") + (chance(30) ? "R" : "") + ";" +
                   bytes(below(chance(10) ? 200 : 30));
        }
        return path + tail;
    }

    std::string line(char many) {
        std::string text;
        switch (below(many ? 3 : 6)) {
            case 0: text = many ? entry(many) : directive(); break;
            case 1: text = entry(0); break;
            case 2: text = many ? entry(many) : ";" + bytes(below(60)); break;
            case 3: text = "\x82\xa0\x82\xa2 " + bytes(below(20)); break;
            case 4: text = bytes(below(30)); break;
            default: text = chance(50) ? directive() : entry(0); break;
        }
        // A long line: what follows its 255th byte is never a line of its own.
        if (chance(4)) text += bytes(200 + below(200)) + (chance(50) ? "@DispMode Merge" : "C:\\X.TXT");
        if (chance(2)) text = std::string(255 - (text.size() % 255), 'x') + "\n" + text;
        return text + line_end();
    }

    std::mt19937 rng_;
};

class MenuTextReferenceTest : public testing::Test {
   protected:
    MenuTextReferenceTest() {
        run.Menu.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
        memset(run.Marks.MarkTable, kUnmarked, sizeof run.Marks.MarkTable);
    }
    ~MenuTextReferenceTest() override { platform_free(run.Menu.MenuBuffer); }

    // Builds the menu text from bytes, as they now are in the file, and
    // compares it, and what the person was told, with the reference.
    void expect_build(const std::string& bytes, const std::string& what) {
        int16_t left_out = run.Menu.LeftOutReported;
        int16_t past_limit = run.Menu.PastLimitReported;
        const char* row = run.Marks.MarkTable[run.Drives.CurrentDrive];
        ReferenceMenu expected =
            reference_build(bytes, run.Menu.DisplayMode, run.Drives.CurrentDrive, row, &left_out, &past_limit);
        size_t messages = host_.calls("message").size();
        int16_t result = build_menu_text(&run.Menu, &run.Marks, &run.Drives, &run.Work);
        ASSERT_EQ(expected.Result, result) << what;
        ASSERT_EQ(expected.MenuBuffer, std::string(run.Menu.MenuBuffer, kMenuBufferSize)) << what;
        EXPECT_EQ(expected.ItemListOffset, static_cast<size_t>(run.Menu.ItemListStart - run.Menu.MenuBuffer))
            << what;
        ASSERT_EQ(expected.Items.size(), static_cast<size_t>(run.Menu.ItemCount)) << what;
        for (size_t i = 0; i < expected.Items.size(); ++i) {
            EXPECT_EQ(expected.Items[i].OpenMode, run.Menu.Items[i].OpenMode) << what << " item " << i;
            EXPECT_EQ(expected.Items[i].PathLength, run.Menu.Items[i].PathLength) << what << " item " << i;
        }
        std::vector<RecordedCall> told = host_.calls("message");
        ASSERT_EQ(messages + expected.Messages.size(), told.size()) << what;
        for (size_t i = 0; i < expected.Messages.size(); ++i) EXPECT_EQ(expected.Messages[i], told[messages + i].Text);
        EXPECT_EQ(left_out, run.Menu.LeftOutReported) << what;
        EXPECT_EQ(past_limit, run.Menu.PastLimitReported) << what;
    }

    FakeHost host_;
    TestRun run;
    DefinitionFile def_{&run.Work};
};

TEST_F(MenuTextReferenceTest, RandomFilesGiveTheReferenceText) {
    RandomDefinition random(20240611);
    for (int n = 0; n < 1500; ++n) {
        std::string first = random.file();
        std::string what = "file " + std::to_string(n);
        run.Menu.DisplayMode = kPerDriveMenu;
        run.Menu.LeftOutReported = run.Menu.PastLimitReported = 0;
        run.Drives.CurrentDrive = random.chance(60) ? 2 : static_cast<int16_t>(random.below(kMaxDrives));
        for (auto& marks : run.Marks.MarkTable) {
            for (char& mark : marks) mark = random.chance(20) ? kMarked : kUnmarked;
        }
        auto toggle_a_mark = [&] {
            run.Marks.MarkTable[run.Drives.CurrentDrive][random.below(kMaxItems)] ^= kMarked ^ kUnmarked;
        };
        def_.write(first);
        // As a run starts: the display mode, then the first build; now and
        // then with a mark or the drive changed in between.
        ASSERT_EQ(0, read_display_mode(&run.Menu, &run.Marks, &run.Drives, &run.Work)) << what;
        ASSERT_EQ(reference_display_mode(first, kPerDriveMenu), run.Menu.DisplayMode) << what;
        if (random.chance(10)) toggle_a_mark();
        if (random.chance(10)) run.Drives.CurrentDrive = static_cast<int16_t>(random.below(kMaxDrives));
        expect_build(first, what + ", first build");
        // A mark toggled, the file unchanged.
        toggle_a_mark();
        expect_build(first, what + ", a mark toggled");
        // The file changed while the menu was shown, then another drive.
        std::string second = random.file();
        def_.write(second);
        expect_build(second, what + ", the file changed");
        run.Drives.CurrentDrive = static_cast<int16_t>((run.Drives.CurrentDrive + 1) % kMaxDrives);
        expect_build(second, what + ", the next drive");
    }
}

}  // namespace
