// Curses as the terminal host takes it: its wide calls, and none of its
// macros, which would spoil the standard headers' names.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include "kob-host/terminal/terminal_screen.h"

#include <locale.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

constexpr int kRows = 4;
constexpr int kColumns = 40;

// What a row of stdscr holds: each cell's character and attributes.
struct Cell {
    wchar_t Char;
    attr_t Attrs;
    bool operator==(const Cell&) const = default;
};

// Curses' own screen, drawn into a file instead of a terminal.
class TerminalScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before newterm, because ncursesw converts wide characters by the LC_CTYPE in force;
        // the double-byte case needs a UTF-8 one.
        setlocale(LC_CTYPE, "C.UTF-8");
        out_ = tmpfile();
        in_ = fopen("/dev/null", "r");
        screen_ = newterm("xterm", out_, in_);
        // The skip leaves SetUp at once, but TearDown still runs, hence its null checks.
        if (screen_ == nullptr) GTEST_SKIP() << "no terminfo for xterm";
        // Fixes the size whatever the environment or terminfo says, so that row() can read
        // kColumns cells of a row.
        resizeterm(kRows, kColumns);
    }
    void TearDown() override {
        if (screen_ != nullptr) {
            // Curses goes before the files do: endwin still writes to out_.
            endwin();
            delscreen(screen_);
        }
        if (out_ != nullptr) fclose(out_);
        if (in_ != nullptr) fclose(in_);
    }

    // Reads the cells back from curses' window, not from the bytes sent to out_, so no refresh is
    // needed.
    static std::vector<Cell> row(int y) {
        std::vector<Cell> cells;
        for (int x = 0; x < kColumns; ++x) {
            cchar_t c;
            mvwin_wch(stdscr, y, x, &c);
            // One more than a cell's most characters, for the null getcchar appends.
            wchar_t text[CCHARW_MAX + 1];
            attr_t attrs;
            short pair;
            getcchar(&c, text, &attrs, &pair, nullptr);
            // Only the cell's first character and its attributes are compared; combining
            // characters and the colour pair are dropped.
            cells.push_back({text[0], attrs});
        }
        return cells;
    }

    FILE* out_ = nullptr;
    FILE* in_ = nullptr;
    SCREEN* screen_ = nullptr;
};

TEST_F(TerminalScreenTest, TextOnBlanksFillsTheCellsPutTextFills) {
    struct Case {
        const char* Name;
        std::string Cp932;
        attr_t Attrs;
        int X;
        int Columns;
    };
    // The right-edge case starts at column 40 - 10 = 30 and its ten digits end in column 39, the
    // last one.
    const Case cases[] = {
        {"ASCII, plain", "C:\\DOC\\FILE001.TXT :note 1", A_NORMAL, 3, 30},
        {"ASCII, bold and reverse", " C:\\A.TXT  :marked", A_BOLD | A_REVERSE, 0, kColumns},
        {"cut to its columns", "C:\\DOC\\A-LONG-NAME.TXT :comment", A_REVERSE, 5, 12},
        {"to the right edge", "0123456789", A_NORMAL, kColumns - 10, 10},
        {"double-byte, put as put_text puts it", "C:\\\x83\x65\x83\x58\x83\x67.TXT :\x93\xfa\x96\x7b", A_BOLD, 2,
         20},
        {"a control byte, shown as its replacement", "A\tB", A_NORMAL, 0, 10},
    };
    for (const Case& c : cases) {
        DisplayText text = display_decode(c.Cp932);
        // Blanks both rows, which put_text_on_blanks requires of its cells.
        werase(stdscr);
        wattrset(stdscr, c.Attrs);
        put_text(0, c.X, text, c.Columns);
        put_text_on_blanks(1, c.X, text, c.Columns);
        wattrset(stdscr, A_NORMAL);
        EXPECT_EQ(row(0), row(1)) << c.Name;
    }
}

}  // namespace
