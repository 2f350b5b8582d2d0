// Curses as the terminal host takes it: its wide calls, and none of its
// macros, which would spoil the standard headers' names.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include "kob-host/terminal/preview_pane.h"

#include <poll.h>
#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "kob-host/drives/drive_map.h"
#include "testing/temp_folder.h"

namespace {

// The pane's area: beside a menu, the screen's last row left to the status
// line.
constexpr ScreenArea kArea = {.Top = 0, .Left = 40, .Rows = 12, .Columns = 60};
constexpr int kWaitMs = 5000;

// A pane on curses' own screen, drawn into a file instead of a terminal, on
// a drive C: of two files.
class PreviewPaneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        std::ofstream(temp_.path() + "/one.txt") << "first of one\nsecond of one\nthird of one\n";
        std::ofstream(temp_.path() + "/two.txt") << "only of two\n";
        std::string err;
        ASSERT_TRUE(make_drive_map(DriveOptions{.Mappings = {"C=" + temp_.path()}}, temp_.path(), &drives_, &err))
            << err;
        out_ = tmpfile();
        in_ = fopen("/dev/null", "r");
        screen_ = newterm("xterm", out_, in_);
        if (screen_ == nullptr) GTEST_SKIP() << "no terminfo for xterm";
        resizeterm(kArea.Rows + 1, kArea.Left + kArea.Columns);
        menu_ = menu_screen_make(40, {"Drive[C]", item("C:\\ONE.TXT"), item("C:\\TWO.TXT")}, {});
        model_ = menu_start(2, 1, 10, 0x135);
    }
    void TearDown() override {
        pane_.hold();
        if (screen_ != nullptr) {
            endwin();
            delscreen(screen_);
        }
        if (out_ != nullptr) fclose(out_);
        if (in_ != nullptr) fclose(in_);
    }

    // A menu item as KOB writes it: mark, path in 32 bytes, ':', comment.
    static std::string item(const std::string& path) {
        return " " + path + std::string(32 - path.size(), ' ') + ":note";
    }

    // What row (from 0) of the pane's inside shows, its blanks at the end
    // left out.
    static std::string row(int r) {
        wchar_t cells[kArea.Columns + 1] = {};
        mvwinnwstr(stdscr, kArea.Top + 1 + r, kArea.Left + 1, cells, kArea.Columns - 2);
        std::string text;
        for (const wchar_t* c = cells; *c != 0; ++c) text += *c < 0x80 ? static_cast<char>(*c) : '#';
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    // Waits for the worker's answer and takes it.
    void take() {
        struct pollfd ready = {.fd = pane_.ready_fd(), .events = POLLIN, .revents = 0};
        ASSERT_GE(ready.fd, 0);
        ASSERT_EQ(poll(&ready, 1, kWaitMs), 1);
        pane_.take();
    }

    TempFolder temp_{"kob_pane"};
    DriveMap drives_;
    FILE* out_ = nullptr;
    FILE* in_ = nullptr;
    SCREEN* screen_ = nullptr;
    PreviewPane pane_{PaneSetup{.Drives = &drives_, .Shown = true}};
    MenuScreen menu_;
    MenuModel model_;
};

// The frame holds the pane's box and "looking…", and nothing has started:
// the worker is started and asked only when the frame is out.
TEST_F(PreviewPaneTest, AFrameAsksNothingTillItIsSent) {
    pane_.start_menu({});
    pane_.show(menu_, model_, kArea, true);
    EXPECT_EQ(pane_.ready_fd(), -1) << "the worker started before the frame was sent";
    EXPECT_EQ(row(0), " looking#");
    pane_.ask(menu_);
    take();
    pane_.show(menu_, model_, kArea, false);
    EXPECT_EQ(row(0), " C:\\ONE.TXT");
    EXPECT_NE(row(5).find("first of one"), std::string::npos) << row(5);
}

// Each showing puts only the rows that change, yet leaves none of what the
// item before showed: the cursor's next item says "looking…" alone, then
// its own shorter text, asked for as the cursor moved; a screen drawn anew
// gets its frame and rows back.
TEST_F(PreviewPaneTest, RowsThatChangeArePutAndNoneIsLeftOver) {
    pane_.start_menu({});
    pane_.show(menu_, model_, kArea, true);
    pane_.ask(menu_);
    take();
    pane_.show(menu_, model_, kArea, false);
    ASSERT_NE(row(7).find("third of one"), std::string::npos) << row(7);

    menu_apply(&model_, MenuAction::Down);
    pane_.show(menu_, model_, kArea, false);
    EXPECT_EQ(row(0), " looking#");
    for (int r = 1; r < kArea.Rows - 2; ++r) EXPECT_EQ(row(r), "") << "row " << r;
    // A move over the menu on the screen has asked the running worker.
    take();
    pane_.show(menu_, model_, kArea, false);
    EXPECT_EQ(row(0), " C:\\TWO.TXT");
    EXPECT_NE(row(5).find("only of two"), std::string::npos) << row(5);
    for (int r = 6; r < kArea.Rows - 2; ++r) EXPECT_EQ(row(r), "") << "row " << r;

    werase(stdscr);
    pane_.show(menu_, model_, kArea, true);
    EXPECT_EQ(row(0), " C:\\TWO.TXT");
    EXPECT_NE(row(5).find("only of two"), std::string::npos) << row(5);
    EXPECT_EQ(mvwinch(stdscr, kArea.Top, kArea.Left) & A_CHARTEXT, ACS_ULCORNER & A_CHARTEXT);
}

}  // namespace
