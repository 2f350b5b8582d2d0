/*
 * Checks the menu text that build_menu_text writes, byte for byte, and the host messages that go
 * with it, then compares format_menu_item with the platform's formatter. Each fixture test puts
 * bytes in a definition file, builds from it, and looks at MenuBuffer, ItemListStart, ItemCount
 * and Items. The display mode, drive and marks are set straight in the run's state. As
 * read_display_mode is not called here, no first text waits in menu->First, and each build reads
 * the file itself. State lasts from build to build within a test, and the tests of stale bytes,
 * told-once messages and deleted files rely on that.
 */
#include "menu/menu_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "deffile/entry_line.h"
#include "kob_texts.h"
#include "platform/platform.h"
#include "testing/definition_file.h"
#include "testing/fake_host.h"
#include "testing/run_parts.h"

namespace {

// Drives count from 0 for A, so 2 is C and 3 is D; the number is also the row of MarkTable.
constexpr int16_t kDriveC = 2;
// The ',' that ends the header is the first separator of the text, so the text of n items holds n
// commas: this one and n - 1 between the items.
constexpr char kHeaderC[] = " KOB 0.9   Drive[C] ,";
constexpr char kHeaderMerged[] = " KOB 0.9   AllSel ,";
// 21 bytes, the ',' included: the offset of item 1's mark in the per-drive menu.
const size_t kHeaderCLength = strlen(kHeaderC);

// The item text the builder writes for a mark, a path token and a comment.
std::string item(char mark, const std::string& path, const std::string& comment) {
    std::string padded = path;
    // Pads but does not cut: a longer path keeps all its bytes and pushes the ':' to the right, as
    // "%-32s" does.
    if (padded.size() < kPathColumnWidth) padded.resize(kPathColumnWidth, ' ');
    return std::string(1, mark) + padded + ":" + comment;
}

// An unmarked item without comment.
std::string bare(const std::string& path) {
    // 34 bytes for a path of up to 32: the mark, the column and the ':', which stands even when no
    // comment follows.
    return item(kUnmarked, path, "");
}

// n entry lines for a drive letter, "X:\Fi.TXT", each ending with CR LF.
std::string entry_lines(char drive, int n) {
    std::string out;
    // The numbers start at 0, so when all the lines are taken the number in a name is the item's
    // index, and the 100th entry is F99.
    for (int i = 0; i < n; ++i)
        out += std::string(1, drive) + ":\\F" + std::to_string(i) + ".TXT\r\n";
    return out;
}

// Holds one run's state with a real MenuBuffer, per-drive menu on C, nothing marked. def_ is given
// the address of run.Work, so run must stay declared before it. The destructor's body runs before
// the members are destroyed, so the buffer is given back while host_ still stands.
class MenuTextTest : public testing::Test {
   protected:
    MenuTextTest() {
        run.Menu.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
        run.Drives.CurrentDrive = kDriveC;
        // Mark bytes are characters that go into the text as they are, so the table is filled with
        // kUnmarked.
        memset(run.Marks.MarkTable, kUnmarked, sizeof run.Marks.MarkTable);
    }
    ~MenuTextTest() override { platform_free(run.Menu.MenuBuffer); }

    // Writes the file and builds the menu text from it; returns the code.
    int16_t build(const std::string& bytes) {
        // Writes the file anew on each call, while the menu's state and the told-once flags stay
        // from the builds before.
        def_.write(bytes);
        return rebuild();
    }

    // Builds the menu text from the file as it is; returns the code.
    int16_t rebuild() { return build_menu_text(&run.Menu, &run.Marks, &run.Drives, &run.Work); }

    // Stops at the first NUL, so bytes left behind the terminator do not show here; rest_is_zero
    // looks for those.
    std::string text() const { return run.Menu.MenuBuffer; }

    // Returns true when every byte of MenuBuffer after the text is zero.
    bool rest_is_zero() const {
        // Starts at the terminator itself and runs to the end of the buffer, so it also fails when
        // an earlier, longer text shows through.
        for (size_t i = text().size(); i < kMenuBufferSize; ++i) {
            if (run.Menu.MenuBuffer[i] != '\0') return false;
        }
        return true;
    }

    FakeHost host_;
    TestRun run;
    DefinitionFile def_{&run.Work};
};

TEST_F(MenuTextTest, EmptyFileGivesNothing) {
    // Fills the buffer with a long text first, so that the checks below fail if the empty build
    // leaves any of it behind the short one.
    ASSERT_EQ(kMenuTextItems, build(entry_lines('C', 50)));
    EXPECT_EQ(kMenuTextEmpty, build(""));
    EXPECT_EQ(std::string(kHeaderC) + "Nothing ", text());
    EXPECT_EQ(29u, text().size());
    EXPECT_TRUE(rest_is_zero());
    // Offset 34 lies past the terminator at 29 (21 of header and 8 of "Nothing "). The list start
    // is an empty string there only because the build cleared the rest of the buffer.
    EXPECT_EQ(run.Menu.MenuBuffer + kHeaderCLength + 13, run.Menu.ItemListStart);
    EXPECT_STREQ("", run.Menu.ItemListStart);
    EXPECT_EQ(0, run.Menu.ItemCount);
}

TEST_F(MenuTextTest, MergedMenuWithoutEntriesGivesNothing) {
    run.Menu.DisplayMode = kMergedMenu;
    EXPECT_EQ(kMenuTextEmpty, build(";only a remark\r\n"));
    EXPECT_EQ(std::string(kHeaderMerged) + "Nothing ", text());
    // The same 13 bytes after the header as in the per-drive menu, but from a header of 19 bytes,
    // so the offset is 32.
    EXPECT_EQ(run.Menu.MenuBuffer + strlen(kHeaderMerged) + 13, run.Menu.ItemListStart);
}

TEST_F(MenuTextTest, LinesThatAreNoEntriesAreIgnored) {
    // An entry needs a drive letter as its very first byte: a blank, a tab, a digit or a NUL
    // before the path is enough to make the line no entry. The directive line does not change the
    // mode here, as the header stays the per-drive one. The last string gives its length, 11,
    // because the constructor would otherwise stop at the leading NUL.
    const std::string files[] = {
        ";remark C:\\X.TXT\r\n",
        "\r\n\r\n",
        "\n",
        " C:\\X.TXT\r\n",
        "\tC:\\X.TXT\r\n",
        "1:\\X.TXT\r\n",
        "\x82\xb1\x82\xea\x82\xcd\x83\x81\x83\x82\r\n",  // a Japanese remark
        "@DispMode Merge\r\n",
        "\x1a",
        "A:\\X.TXT\r\nD:\\Y.TXT\r\n",  // other drives only
        std::string("\0C:\\X.TXT\r\n", 11),
    };
    for (const std::string& file : files) {
        EXPECT_EQ(kMenuTextEmpty, build(file)) << file;
        EXPECT_EQ(std::string(kHeaderC) + "Nothing ", text()) << file;
    }
}

TEST_F(MenuTextTest, OneItemHasNoSeparatorAfterIt) {
    // The end-of-file byte on the last line is a remark line of its own.
    EXPECT_EQ(kMenuTextItems, build("C:\\X.TXT\r\n\x1a"));
    EXPECT_EQ(kHeaderC + bare("C:\\X.TXT"), text());
    EXPECT_EQ(run.Menu.MenuBuffer + kHeaderCLength, run.Menu.ItemListStart);
    EXPECT_EQ(1, run.Menu.ItemCount);
    EXPECT_TRUE(rest_is_zero());
}

TEST_F(MenuTextTest, ThreeItemsWithOneMarked) {
    // Index 1 is the second entry taken. The remark between the entries uses no index, so the mark
    // lands on C:\SRC\.
    run.Marks.MarkTable[kDriveC][1] = kMarked;
    EXPECT_EQ(kMenuTextItems, build("C:\\DOC\\MEMO.TXT ;memo\r\n"
                                "; a remark\r\n"
                                "C:\\SRC\\ ; a;b\r\n"
                                "A:\\OTHER.TXT\r\n"
                                "C:\\LOG\\$y$m$d.LOG\r\n"));
    // Only the first ';' parts path and comment, so " a;b" keeps its blank and its second ';'. The
    // $ codes stand in the text as the file has them. The length is 21 + 38 + 1 + 38 + 1 + 34 =
    // 133.
    const std::string expected =
        " KOB 0.9   Drive[C] , C:\\DOC\\MEMO.TXT                 :memo,"
        "*C:\\SRC\\                         : a;b, C:\\LOG\\$y$m$d.LOG               :";
    EXPECT_EQ(expected, text());
    EXPECT_EQ(133u, text().size());
    EXPECT_EQ(run.Menu.MenuBuffer + kHeaderCLength, run.Menu.ItemListStart);
    EXPECT_EQ(3, run.Menu.ItemCount);
    EXPECT_EQ(15, run.Menu.Items[0].PathLength);
    EXPECT_EQ(7, run.Menu.Items[1].PathLength);
    EXPECT_EQ(17, run.Menu.Items[2].PathLength);
}

TEST_F(MenuTextTest, TogglingAMarkChangesOnlyItsByte) {
    const std::string file = entry_lines('C', 5);
    build(file);
    std::string before = text();
    run.Marks.MarkTable[kDriveC][3] = kMarked;
    build(file);
    std::string after = text();
    ASSERT_EQ(before.size(), after.size());
    // Items without comment are 34 bytes and a ',', so the mark of item index 3 is at 21 + 3 * 35
    // = 126. Putting that one byte back must give the old text again.
    size_t at = kHeaderCLength + 3 * (bare("C:\\F0.TXT").size() + 1);
    EXPECT_EQ(kMarked, after[at]);
    after[at] = kUnmarked;
    EXPECT_EQ(before, after);
}

TEST_F(MenuTextTest, BothCasesOfTheDriveLetterAreTaken) {
    EXPECT_EQ(kMenuTextItems, build("c:\\X.TXT\r\nB:\\Z.TXT\r\nC:\\Y.TXT\r\n"));
    // The drive letter is compared without regard to case but written as the file spells it.
    EXPECT_EQ(kHeaderC + bare("c:\\X.TXT") + "," + bare("C:\\Y.TXT"), text());
}

TEST_F(MenuTextTest, AnotherDriveListsItsOwnEntries) {
    const std::string file = "A:\\ONE.TXT\r\nd:\\TWO.TXT\r\nD:\\THREE.TXT\r\n";
    // The same bytes give an empty menu on C and two items on D: the choice of entries hangs on
    // CurrentDrive, not on the file alone.
    EXPECT_EQ(kMenuTextEmpty, build(file));
    run.Drives.CurrentDrive = 3;
    EXPECT_EQ(kMenuTextItems, build(file));
    EXPECT_EQ(" KOB 0.9   Drive[D] ," + bare("d:\\TWO.TXT") + "," + bare("D:\\THREE.TXT"), text());
    EXPECT_EQ(2, run.Menu.ItemCount);
}

TEST_F(MenuTextTest, MergedMenuTakesEveryDriveInFileOrder) {
    run.Menu.DisplayMode = kMergedMenu;
    // The merged menu still takes its marks from the row of CurrentDrive, indexed by the place in
    // the merged list. Index 2 is the third entry shown, whatever its drive.
    run.Marks.MarkTable[kDriveC][2] = kMarked;
    EXPECT_EQ(kMenuTextItems, build("D:\\ONE R;1\r\n;x\r\na:\\TWO;2\r\nC:\\THREE ;3\r\n"));
    EXPECT_EQ(kHeaderMerged + item(' ', "D:\\ONE", "1") + "," + item(' ', "a:\\TWO", "2") + "," +
                  item('*', "C:\\THREE", "3"),
              text());
    EXPECT_EQ(kOpenReadOnly, run.Menu.Items[0].OpenMode);
    EXPECT_EQ(kOpenNormal, run.Menu.Items[1].OpenMode);
    EXPECT_EQ(kOpenNormal, run.Menu.Items[2].OpenMode);
}

TEST_F(MenuTextTest, PathColumnIsPaddedTo32Bytes) {
    struct Case {
        size_t Length;
        std::string Item;
    };
    // The lengths stand around the column's edge: 31 leaves one blank before the ':', 32 leaves
    // none, 33 and 79 run past it. 79 is the longest token an item takes.
    const std::string p31 = "C:\\" + std::string(28, 'p');
    const std::string p32 = p31 + "q";
    const std::string p33 = p32 + "r";
    const std::string p79 = "C:\\" + std::string(76, 'p');
    const Case cases[] = {
        {31, " " + p31 + " :c"},
        {32, " " + p32 + ":c"},
        {33, " " + p33 + ":c"},
        {79, " " + p79 + ":c"},
    };
    for (const Case& c : cases) {
        // Takes the path back out after the mark by its length, as the text alone does not say
        // where path ends and padding starts.
        std::string path = c.Item.substr(1, c.Length);
        EXPECT_EQ(kMenuTextItems, build(path + " ;c\r\n")) << path;
        EXPECT_EQ(kHeaderC + c.Item, text()) << path;
        EXPECT_EQ(c.Length, run.Menu.Items[0].PathLength) << path;
    }
}

TEST_F(MenuTextTest, OpenModeComesFromTheByteBeforeTheSemicolon) {
    // The second line gives kOpenNormal, so this value must be overwritten; a build that only set
    // the read-only items would leave it standing.
    run.Menu.Items[1].OpenMode = kOpenReadOnly;  // left over from an earlier build
    // Only the byte right before the ';' counts. "R ;" has a blank there and opens normally, while
    // "C:\BAR;" ends in R and so opens read-only with the R still part of the path. Without a ';'
    // the R means nothing.
    EXPECT_EQ(kMenuTextItems, build("C:\\DOC\\MEMO.TXT R;memo\r\n"
                                "C:\\DOC\\MEMO.TXT R ;memo\r\n"
                                "C:\\BAR;note\r\n"
                                "C:\\NONE R\r\n"));
    EXPECT_EQ(kHeaderC + item(' ', "C:\\DOC\\MEMO.TXT", "memo") + "," +
                  item(' ', "C:\\DOC\\MEMO.TXT", "memo") + "," + item(' ', "C:\\BAR", "note") +
                  "," + bare("C:\\NONE"),
              text());
    const int16_t modes[] = {kOpenReadOnly, kOpenNormal, kOpenReadOnly, kOpenNormal};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(modes[i], run.Menu.Items[i].OpenMode) << i;
}

TEST_F(MenuTextTest, LastLineWithoutLineEndIsTaken) {
    EXPECT_EQ(kMenuTextItems, build("C:\\A.TXT\r\nC:\\B.TXT ;last"));
    EXPECT_EQ(kHeaderC + bare("C:\\A.TXT") + "," + item(' ', "C:\\B.TXT", "last"), text());
}

TEST_F(MenuTextTest, BareLineFeedEndsThePathToken) {
    // 79 bytes is the most a token may have. Were the line feed counted into it, the token would
    // be 80 bytes and the entry would be left out.
    const std::string p79 = "C:\\" + std::string(76, 'p');
    EXPECT_EQ(kMenuTextItems, build("C:\\A.TXT\nC:\\B.TXT R;b\n" + p79 + "\n"));
    EXPECT_EQ(kHeaderC + bare("C:\\A.TXT") + "," + item(' ', "C:\\B.TXT", "b") + "," + bare(p79),
              text());
    EXPECT_EQ(8, run.Menu.Items[0].PathLength);
    EXPECT_EQ(kOpenReadOnly, run.Menu.Items[1].OpenMode);
}

TEST_F(MenuTextTest, TheRestOfALongLineIsNeverAnotherLine) {
    const std::string kTail = "C:\\SECRET\\KEY.TXT ;t\r\n";
    const std::string p40 = "C:\\" + std::string(37, 'p');
    // The first three files put exactly 255 bytes before the tail, as in 40 + 2 + 213, so the tail
    // begins at byte 256, where a reader working in pieces of 255 would start afresh. The last one
    // shows that a CR without its LF does not end the line either.
    const std::string files[] = {
        // A remark whose 256th byte would start an entry line.
        ";" + std::string(254, 'x') + kTail,
        // An entry whose first bytes are too long a path.
        "C:\\" + std::string(252, 'x') + kTail,
        // An entry whose comment runs past the 255th byte.
        p40 + " ;" + std::string(213, 'c') + kTail,
        // A remark that runs on past two more pieces, and a CR at byte 255.
        ";" + std::string(600, 'x') + kTail,
        ";" + std::string(253, 'x') + "\r" + kTail,
    };
    for (const std::string& file : files) {
        // The result is not checked, as it differs: the file with the 40-byte path still gives its
        // own item, the others give none.
        build(file);
        EXPECT_EQ(std::string::npos, text().find("SECRET")) << file;
    }
    // The long entry keeps its first 255 bytes; the line after it is a line.
    EXPECT_EQ(kMenuTextItems, build(p40 + " ;" + std::string(300, 'c') + "\r\nC:\\NEXT.TXT\r\n"));
    EXPECT_EQ(kHeaderC + item(' ', p40, std::string(kCommentTextSize - 1, 'c')) + "," +
                  bare("C:\\NEXT.TXT"),
              text());
    EXPECT_EQ(2, run.Menu.ItemCount);
}

TEST_F(MenuTextTest, ALineCutByANulIsLeftOut) {
    using namespace std::string_literals;
    // A NUL after the CR cuts nothing: every rule has stopped at the CR.
    const std::string file = "C:\\EVIL\0.TXT R;x\r\n"s + "C:\\A.TXT ;a\0b\r\n"s +
                             "C:\\OK.TXT R;ok\r\0\n"s;
    // The NUL cuts the first line in its path and the second in its comment; both entries go
    // whole, rather than being shown with a shortened path or comment.
    EXPECT_EQ(kMenuTextItems, build(file));
    EXPECT_EQ(kHeaderC + item(' ', "C:\\OK.TXT", "ok"), text());
    EXPECT_EQ(1, run.Menu.ItemCount);
    EXPECT_EQ(kOpenReadOnly, run.Menu.Items[0].OpenMode);
}

TEST_F(MenuTextTest, StopsAtHundredItems) {
    // Fifty entries more than the limit: the text must end with index 99, without a ',' after it.
    EXPECT_EQ(kMenuTextItems, build(entry_lines('C', 150)));
    EXPECT_EQ(kMaxItems, run.Menu.ItemCount);
    const std::string text_now = text();
    const std::string last = bare("C:\\F99.TXT");
    EXPECT_EQ(last, text_now.substr(text_now.size() - last.size()));
    EXPECT_EQ(std::string::npos, text_now.find("F100"));
}

TEST_F(MenuTextTest, UntakenLinesUseNoItemIndex) {
    run.Marks.MarkTable[kDriveC][0] = kMarked;
    // A hundred lines of another drive would use up the whole limit if they were counted.
    // C:\LAST.TXT must still come in, and at index 0, where the mark waits.
    EXPECT_EQ(kMenuTextItems, build(entry_lines('A', 100) + "C:\\LAST.TXT R;c\r\n"));
    EXPECT_EQ(kHeaderC + item('*', "C:\\LAST.TXT", "c"), text());
    EXPECT_EQ(1, run.Menu.ItemCount);
    EXPECT_EQ(kOpenReadOnly, run.Menu.Items[0].OpenMode);
}

TEST_F(MenuTextTest, PathsThatCannotStandInAnItemAreLeftOut) {
    const std::string p79 = "C:\\" + std::string(76, 'p');
    // The x makes the first token 80 bytes, one too many. A ',' in a path would split the item in
    // two, and unlike one in a comment it cannot become a blank without naming another file.
    EXPECT_EQ(kMenuTextItems, build(p79 + "x ;too long\r\n"
                                      "C:\\A,B.TXT ;comma\r\n"
                                      "C:\\OK.TXT ;ok\r\n"));
    EXPECT_EQ(kHeaderC + item(' ', "C:\\OK.TXT", "ok"), text());
    EXPECT_EQ(1, run.Menu.ItemCount);
    EXPECT_EQ(9, run.Menu.Items[0].PathLength);
}

TEST_F(MenuTextTest, CommaInCommentBecomesBlank) {
    EXPECT_EQ(kMenuTextItems, build("C:\\A.TXT ;one, two,\r\nC:\\B.TXT\r\n"));
    // Each ',' becomes one blank, so the comment keeps its length: ", " turns into two blanks and
    // the last ',' into one.
    EXPECT_EQ(kHeaderC + item(' ', "C:\\A.TXT", "one  two ") + "," + bare("C:\\B.TXT"), text());
}

TEST_F(MenuTextTest, LongCommentIsCut) {
    std::string comment(200, 'c');
    EXPECT_EQ(kMenuTextItems, build("C:\\A.TXT ;" + comment + "\r\n"));
    EXPECT_EQ(kHeaderC + item(' ', "C:\\A.TXT", comment.substr(0, kCommentTextSize - 1)), text());
}

// 38 items of the largest size (79-byte path, 127-byte comment: 208 bytes and
// the ',') leave 37 bytes after the header: room for one more item of 35
// bytes with its ',' and the terminator, not for one of 36.
TEST_F(MenuTextTest, FullBufferStopsTakingItems) {
    // The items take 38 * 209 = 7942 bytes. The 35-byte item then needs 35 + 1 + 1 = 37, just what
    // is left; the 36-byte one needs 38.
    std::string big;
    const std::string p79 = "C:\\" + std::string(76, 'p');
    for (int i = 0; i < 38; ++i)
        big += p79 + " ;" + std::string(kCommentTextSize - 1, 'c') + "\r\n";
    struct Case {
        std::string Last;
        int16_t Items;
    };
    const Case cases[] = {
        {"C:\\SMALL.TXT ;1\r\n", 39},
        {"C:\\SMALL.TXT ;12\r\n", 38},
        {big, 38},
    };
    for (const Case& c : cases) {
        // The closing C:\X would need only 34 + 1 + 1 = 36 bytes and so would fit after the 38
        // items. That it is not taken shows that the first entry without room ends the list, and
        // shorter ones behind it do not slip in.
        EXPECT_EQ(kMenuTextItems, build(big + c.Last + "C:\\X\r\n")) << c.Last;
        EXPECT_EQ(c.Items, run.Menu.ItemCount) << c.Last;
        std::string got = text();
        EXPECT_LT(got.size(), kMenuBufferSize) << c.Last;
        EXPECT_NE(',', got.back()) << c.Last;
        // The header's ',' and one between each two items make as many commas as items; a
        // separator left behind the last item would make one more.
        EXPECT_EQ(c.Items, static_cast<int16_t>(std::count(got.begin(), got.end(), ','))) << c.Last;
        EXPECT_TRUE(rest_is_zero()) << c.Last;
    }
}

TEST_F(MenuTextTest, EntriesThatDoNotFitAreCountedAndToldOnce) {
    // Entries with long Japanese comments, 161 bytes an item with its ',':
    // 49 fit MenuBuffer, and 51 more would have made the hundred.
    std::string file;
    std::string comment;
    // 126 bytes, under the 127 a comment may keep, so no character is cut in half and the size of
    // an item is certain: 1 + 32 + 1 + 126, and the ','.
    for (int i = 0; i < 63; ++i) comment += "\x93\xfa";  // 日
    for (int i = 0; i < 100; ++i) file += "C:\\F" + std::to_string(i) + ".TXT ;" + comment + "\r\n";
    EXPECT_EQ(kMenuTextItems, build(file));
    // 21 + 49 * 161 = 7910 bytes are used, and the 90 left cannot take another 161.
    EXPECT_EQ(49, run.Menu.ItemCount);
    char expected[kTextBufferSize];
    snprintf(expected, sizeof expected, kTextMenuBufferFull, 51);
    ASSERT_EQ(1u, host_.calls("message").size());
    EXPECT_EQ(expected, host_.calls("message")[0].Text);
    EXPECT_EQ(0, host_.calls("message")[0].Regs.CX);
    // The next build of the run leaves them out without a word.
    build(file);
    EXPECT_EQ(1u, host_.calls("message").size());
}

TEST_F(MenuTextTest, AMenuThatFitsShowsNoMessage) {
    // The D entries stand after a full hundred but are not shown on C, so they must not be counted
    // as past the limit.
    build(entry_lines('C', 100) + entry_lines('D', 60));
    EXPECT_EQ(kMaxItems, run.Menu.ItemCount);
    EXPECT_TRUE(host_.calls("message").empty());
}

TEST_F(MenuTextTest, EntriesPastTheHundredthAreCountedAndToldOnce) {
    // Lines the menu does not show count for nothing: another drive's, a
    // remark, a path too long to stand in an item.
    const std::string others = "D:\\D.TXT\r\n;remark\r\nC:\\" + std::string(80, 'p') + "\r\n";
    // The three other lines stand after the hundredth entry, so the count goes through the same
    // rules as the items do: 50 is told, not 53.
    EXPECT_EQ(kMenuTextItems, build(entry_lines('C', 100) + others + entry_lines('C', 50)));
    EXPECT_EQ(kMaxItems, run.Menu.ItemCount);
    char expected[kTextBufferSize];
    snprintf(expected, sizeof expected, kTextMenuPastLimit, 50);
    ASSERT_EQ(1u, host_.calls("message").size());
    EXPECT_EQ(expected, host_.calls("message")[0].Text);
    EXPECT_EQ(0, host_.calls("message")[0].Regs.CX);
    // One entry is again past the limit, but PastLimitReported is set by now, so the number of
    // messages stays at one.
    build(entry_lines('C', 101));
    EXPECT_EQ(1u, host_.calls("message").size());
}

TEST_F(MenuTextTest, ACountOfEntriesPastTheHundredthStopsAtItsMostAndSaysSo) {
    // The count stops at 32,767: the person is told of that many or more.
    const struct {
        int Past;
        const char* Format;
        int Told;
    } cases[] = {
        {32766, kTextMenuPastLimit, 32766},
        {32767, kTextMenuPastLimitMany, 32767},
        {40000, kTextMenuPastLimitMany, 32767},
    };
    for (const auto& c : cases) {
        // All cases share one run, so the told-once flag and the recorded calls are cleared, or
        // the second case would find no message of its own.
        run.Menu.PastLimitReported = 0;
        host_.Calls.clear();
        EXPECT_EQ(kMenuTextItems, build(entry_lines('C', 100 + c.Past)));
        EXPECT_EQ(kMaxItems, run.Menu.ItemCount);
        char expected[kTextBufferSize];
        snprintf(expected, sizeof expected, c.Format, c.Told);
        ASSERT_EQ(1u, host_.calls("message").size()) << c.Past;
        EXPECT_EQ(expected, host_.calls("message")[0].Text) << c.Past;
    }
}

TEST_F(MenuTextTest, AFullBufferAndEntriesPastTheHundredthAreBothTold) {
    std::string comment;
    for (int i = 0; i < 63; ++i) comment += "\x93\xfa";  // 日
    std::string file;
    for (int i = 0; i < 103; ++i) file += "C:\\F" + std::to_string(i) + ".TXT ;" + comment + "\r\n";
    build(file);
    EXPECT_EQ(49, run.Menu.ItemCount);
    char full[kTextBufferSize], past[kTextBufferSize];
    // The two counts do not overlap: of 103 entries 49 fit, 51 up to the hundredth find no room,
    // and 3 come after it. The full buffer is told first.
    snprintf(full, sizeof full, kTextMenuBufferFull, 51);
    snprintf(past, sizeof past, kTextMenuPastLimit, 3);
    ASSERT_EQ(2u, host_.calls("message").size());
    EXPECT_EQ(full, host_.calls("message")[0].Text);
    EXPECT_EQ(past, host_.calls("message")[1].Text);
}

TEST_F(MenuTextTest, DeletedFileIsReported) {
    ASSERT_EQ(kMenuTextItems, build(entry_lines('C', 3)));
    const std::string before = text();
    char* list = run.Menu.ItemListStart;
    def_.remove();
    // A failed open must leave the menu as it was, since the text, the list start and the count
    // belong together; the checks below compare all three with the build before.
    EXPECT_EQ(kMenuTextUnreadable, rebuild());
    char expected[kLineBufferSize];
    snprintf(expected, sizeof expected, kTextDefinitionUnreadable, def_.path().c_str());
    ASSERT_EQ(1u, host_.calls("message").size());
    EXPECT_EQ(expected, host_.calls("message")[0].Text);
    EXPECT_EQ(0, host_.calls("message")[0].Regs.CX);
    EXPECT_EQ(before, text());
    EXPECT_EQ(list, run.Menu.ItemListStart);
    EXPECT_EQ(3, run.Menu.ItemCount);
}

TEST_F(MenuTextTest, BuildingLeavesNoFileOpen) {
    // The platform holds only a few handles: a builder that forgot to close
    // would run out of them long before this ends.
    def_.write("C:\\A.TXT\r\n");
    for (int i = 0; i < 20; ++i) ASSERT_EQ(kMenuTextItems, rebuild()) << i;
}

}  // namespace

// The item is written without the formatter: it must come out as
// kTextItemFormat has it (a "," of the comment as a blank), byte for byte,
// and fail where the formatter would.
TEST(FormatMenuItemTest, WritesWhatTheItemFormatWrites) {
    struct Case {
        char Mark;
        std::string Path;
        const char* Comment;
    };
    const std::string long_path(79, 'P');
    const Case cases[] = {
        {' ', "C:\\A.TXT", "first"},
        {'*', "C:\\DOC\\FILE001.TXT", ""},
        {' ', std::string(32, 'X'), "exactly the column"},
        {'*', long_path, "past the column"},
        {' ', "D:\\\x93\xfa\x96\x7b.TXT", "\x83\x81\x83\x82 memo"},
        {' ', "C:\\B.TXT", "one, two,"},  // written as "one  two "
    };
    for (const Case& c : cases) {
        char expected[256], got[256];
        std::string shown = c.Comment;
        // The formatter copies a comment as it is, so the commas are made blanks beforehand to get
        // the text format_menu_item must give.
        for (char& b : shown) b = b == ',' ? ' ' : b;
        int16_t n = platform_format(expected, sizeof expected, kTextItemFormat, c.Mark, c.Path.c_str(), shown.c_str());
        // The capacities below are made from n, so a failed format has to stop the test here.
        ASSERT_GT(n, 0);
        // Ample room, then exactly the item and its NUL, then one byte too few: the edge between
        // success and -1 lies between the last two.
        for (uint16_t capacity : {uint16_t{256}, static_cast<uint16_t>(n + 1), static_cast<uint16_t>(n)}) {
            // A filler that is neither a mark nor a NUL, so that a first byte still at 0x55 shows
            // that a failed call wrote nothing there.
            memset(got, 0x55, sizeof got);
            int16_t m = format_menu_item(got, capacity, c.Mark, c.Path.data(), static_cast<uint16_t>(c.Path.size()),
                                         c.Comment, static_cast<uint16_t>(strlen(c.Comment)));
            if (capacity > n) {
                EXPECT_EQ(m, n) << c.Path;
                // One byte more than the length, to compare the terminator as well.
                EXPECT_EQ(std::string(got, m + 1), std::string(expected, n + 1)) << c.Path;
            } else {
                EXPECT_EQ(m, -1) << c.Path << " in " << capacity;
                EXPECT_EQ(got[0], 0x55) << "nothing is written when the item does not fit";
            }
        }
    }
}
