#include "menu/open_entries.h"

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
#include "testing/test_clock.h"

namespace {

constexpr int16_t kDriveC = 2;

// One item of a menu text written by the fixture.
struct Item {
    std::string Path;  // the path token, as the definition line has it
    std::string Comment = "";
    int16_t Mode = 0;
};

// A run on drive C with a menu text in MenuBuffer, as the builder leaves it.
class OpenEntriesTest : public ::testing::Test {
  protected:
    OpenEntriesTest() {
        run.Menu.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
        run.Drives.CurrentDrive = kDriveC;
        run.Drives.DriveCount = kMaxDrives;
        for (auto& row : run.Marks.MarkTable) std::fill(std::begin(row), std::end(row), ' ');
        platform_test_set_clock(&kTestMonday);
    }
    ~OpenEntriesTest() override {
        platform_free(run.Menu.MenuBuffer);
        run.Menu.MenuBuffer = nullptr;
    }

    // Writes the header and the items as "%c%-32s:%s", separated by ",".
    void menu(const std::vector<Item>& items) {
        std::string text = " KOB 0.9   Drive[C] ,";
        size_t start = text.size();
        for (size_t i = 0; i < items.size(); ++i) {
            std::string path = items[i].Path;
            if (path.size() < kPathColumnWidth) path.resize(kPathColumnWidth, ' ');
            text += run.Marks.MarkTable[kDriveC][i] + path + ":" + items[i].Comment;
            if (i + 1 < items.size()) text += ",";
            run.Menu.Items[i].OpenMode = items[i].Mode;
            run.Menu.Items[i].PathLength = static_cast<uint8_t>(items[i].Path.size());
        }
        if (items.empty()) text += "Nothing ";
        std::fill(run.Menu.MenuBuffer, run.Menu.MenuBuffer + kMenuBufferSize, '\0');
        text.copy(run.Menu.MenuBuffer, kMenuBufferSize - 1);
        run.Menu.ItemListStart = run.Menu.MenuBuffer + start;
        run.Menu.ItemCount = static_cast<int16_t>(items.size());
    }

    // Opens the chosen entries of the menu on drive C.
    void open_chosen(int16_t position) {
        open_chosen_entries(position, &run.Menu, &run.Marks, run.Drives.CurrentDrive, &run.Work);
    }

    void mark(int index) {
        run.Marks.MarkTable[kDriveC][index] = '*';
        ++run.Marks.MarkCount;
    }

    std::string copied(int16_t n) {
        char dst[kEntryPathSize];
        std::fill(std::begin(dst), std::end(dst), 'x');
        copy_item_path(&run.Menu, n, dst);
        return dst;
    }

    // The paths the host was asked to open, in order.
    std::vector<std::string> opened() const {
        std::vector<std::string> out;
        for (const RecordedCall& c : host.calls("open")) out.push_back(c.Text);
        return out;
    }

    std::vector<int> modes() const {
        std::vector<int> out;
        for (const RecordedCall& c : host.calls("open")) out.push_back(c.Regs.CX & 0xFF);
        return out;
    }

    int marks_left() const {
        return static_cast<int>(std::count(std::begin(run.Marks.MarkTable[kDriveC]),
                                           std::end(run.Marks.MarkTable[kDriveC]), '*'));
    }

    FakeHost host;
    TestRun run;
};

using Paths = std::vector<std::string>;

const std::vector<Item> kThree = {
    {.Path = "C:\\DOC\\MEMO.TXT", .Comment = "memo"},
    {.Path = "C:\\DOC\\PLAN.TXT", .Comment = " a;b", .Mode = 2},
    {.Path = "C:\\DOC\\NOTE.TXT"},
};

TEST_F(OpenEntriesTest, WithoutMarksOpensTheChosenEntryWithItsMode) {
    menu(kThree);
    open_chosen(2);
    EXPECT_EQ(Paths{"C:\\DOC\\PLAN.TXT"}, opened());
    EXPECT_EQ(std::vector<int>{2}, modes());
    EXPECT_EQ("open", host.kinds());
    EXPECT_EQ(0, run.Marks.MarkCount);
    EXPECT_EQ(0, marks_left());
}

TEST_F(OpenEntriesTest, WithMarksOpensTheMarkedEntriesInOrderAndClearsThem) {
    mark(2);
    mark(0);
    menu(kThree);
    open_chosen(2);
    EXPECT_EQ((Paths{"C:\\DOC\\MEMO.TXT", "C:\\DOC\\NOTE.TXT"}), opened());
    EXPECT_EQ(0, run.Marks.MarkCount);
    EXPECT_EQ(0, marks_left());
}

TEST_F(OpenEntriesTest, AChosenPositionBeyondTheItems) {
    menu(kThree);
    for (int16_t position : {0, -1, 4, 100, 101, 32767, -32768}) {
        host.Calls.clear();
        open_chosen(position);
        EXPECT_EQ("", host.kinds()) << position;
    }
    // With marks the chosen position is not used at all.
    mark(1);
    open_chosen(300);
    EXPECT_EQ(Paths{"C:\\DOC\\PLAN.TXT"}, opened());
    EXPECT_EQ(0, run.Marks.MarkCount);
}

TEST_F(OpenEntriesTest, APathThatExpandsToNothingOpensNothing) {
    mark(0);
    mark(1);
    menu({{.Path = "$q$Z"}, {.Path = "C:\\A.TXT"}});
    open_chosen(1);
    EXPECT_EQ(Paths{"C:\\A.TXT"}, opened());
    EXPECT_EQ(0, run.Marks.MarkCount);
}

TEST_F(OpenEntriesTest, CopyItemPathTakesExactlyThePathToken) {
    const std::string p31 = "C:\\" + std::string(24, 'A') + ".TXT";  // 31 bytes
    const std::string p32 = p31 + "X";
    const std::string p79 = "C:\\" + std::string(72, 'B') + ".TXT";
    mark(1);
    menu({
        {.Path = "C:\\DOC\\MEMO.TXT", .Comment = "memo"},
        {.Path = "C:\\DOC\\MEMO.TXT", .Comment = "the same; marked"},
        {.Path = p31, .Comment = "x"},
        {.Path = p32, .Comment = "comment with blanks"},
        {.Path = p79, .Comment = "c"},
        {.Path = p32},
        {.Path = "C:\\X.TXT\n"},  // a token that ends with a line feed
    });
    const std::vector<std::pair<int16_t, std::string>> cases = {
        {1, "C:\\DOC\\MEMO.TXT"}, {2, "C:\\DOC\\MEMO.TXT"}, {3, p31}, {4, p32},
        {5, p79},  {6, p32},  {7, "C:\\X.TXT"}, {8, ""},  {0, ""},  {-5, ""},
        {300, ""}, {32767, ""},
    };
    for (const auto& [n, path] : cases) EXPECT_EQ(path, copied(n)) << n;
}

TEST_F(OpenEntriesTest, CopyItemPathStaysInsideMenuBuffer) {
    menu(kThree);
    // A count that the text does not bear out, and a text that fills the
    // buffer without a terminator, still give an empty path.
    run.Menu.ItemCount = kMaxItems;
    run.Menu.Items[kMaxItems - 1].PathLength = 200;
    EXPECT_EQ("", copied(kMaxItems));
    std::fill(run.Menu.MenuBuffer, run.Menu.MenuBuffer + kMenuBufferSize, ',');
    run.Menu.ItemListStart = run.Menu.MenuBuffer;
    EXPECT_EQ("", copied(kMaxItems));
    std::fill(run.Menu.MenuBuffer, run.Menu.MenuBuffer + kMenuBufferSize, 'A');
    run.Menu.Items[0].PathLength = 255;
    EXPECT_EQ(std::string(255, 'A'), copied(1));
    run.Menu.ItemListStart = run.Menu.MenuBuffer + kMenuBufferSize - 3;
    EXPECT_EQ("AA", copied(1));
}

TEST_F(OpenEntriesTest, ExpandsDateMacrosBeforeOpening) {
    menu({{.Path = "C:\\LOG\\L$y$m$d.TXT"}});
    open_chosen(1);
    EXPECT_EQ("open", host.kinds());
    EXPECT_EQ(Paths{"C:\\LOG\\L19940307.TXT"}, opened());
}

TEST_F(OpenEntriesTest, ADirectoryPathOpensEveryFileInIt) {
    menu({{.Path = "C:\\SRC\\", .Mode = 2}});
    host.list({"C:\\SRC\\A.C", "C:\\SRC\\B.C"});
    open_chosen(1);
    ASSERT_EQ(1u, host.calls("file_list").size());
    EXPECT_EQ("C:\\SRC\\*.*", host.calls("file_list")[0].Text);
    EXPECT_EQ(1, host.calls("file_list")[0].Regs.CX & 0xFF);
    EXPECT_EQ((Paths{"C:\\SRC\\A.C", "C:\\SRC\\B.C"}), opened());
    EXPECT_EQ((std::vector<int>{2, 2}), modes());
}

TEST_F(OpenEntriesTest, OnlyABackslashOfItsOwnMakesAFolder) {
    // 表 is 95 5C: its second byte is no separator.
    menu({{.Path = "C:\\DOC\\\x95\x5c"}, {.Path = "C:\\DOC\\\x95\x5c\\"}});
    open_chosen(1);
    EXPECT_TRUE(host.calls("file_list").empty());
    EXPECT_EQ(Paths{"C:\\DOC\\\x95\x5c"}, opened());

    host.Calls.clear();
    open_chosen(2);
    ASSERT_EQ(1u, host.calls("file_list").size());
    EXPECT_EQ("C:\\DOC\\\x95\x5c\\*.*", host.calls("file_list")[0].Text);
}

TEST_F(OpenEntriesTest, AWildcardAfterExpansionAsksForTheList) {
    menu({{.Path = "C:\\LOG\\$y*.LOG"}, {.Path = "C:\\A?.TXT"}});
    host.list({"C:\\LOG\\1994A.LOG"});
    open_chosen(1);
    ASSERT_EQ(1u, host.calls("file_list").size());
    EXPECT_EQ("C:\\LOG\\1994*.LOG", host.calls("file_list")[0].Text);
    EXPECT_EQ(Paths{"C:\\LOG\\1994A.LOG"}, opened());
}

TEST_F(OpenEntriesTest, AnEmptyListOpensAndShowsNothingAndTheNextMarkFollows) {
    mark(0);
    mark(1);
    menu({{.Path = "C:\\EMPTY\\"}, {.Path = "C:\\A.TXT"}});
    open_chosen(1);
    EXPECT_EQ("file_list open", host.kinds());
    EXPECT_EQ(Paths{"C:\\A.TXT"}, opened());
    EXPECT_EQ(0, run.Marks.MarkCount);
    EXPECT_EQ(0, marks_left());
}

TEST_F(OpenEntriesTest, ARetryOnANameOfAListSendsTheCommandAndGoesOnToTheNext) {
    menu({{.Path = "C:\\*.TXT"}});
    host.list({"C:\\A.TXT", "C:\\B.TXT", "C:\\C.TXT"});
    host.open(0);
    host.open(2);
    host.open(0);
    open_chosen(1);
    EXPECT_EQ("file_list open open command open", host.kinds());
    EXPECT_EQ((Paths{"C:\\A.TXT", "C:\\B.TXT", "C:\\C.TXT"}), opened());
    EXPECT_EQ("$M04F", host.calls("command")[0].Text);
}

TEST_F(OpenEntriesTest, ARetryOnASinglePathSendsTheCommandAndOpensItAgain) {
    menu({{.Path = "C:\\A.TXT"}});
    host.open(2);
    host.open(2);
    host.open(0);
    open_chosen(1);
    EXPECT_EQ("open command open command open", host.kinds());
    EXPECT_EQ(Paths(3, "C:\\A.TXT"), opened());
    for (const RecordedCall& c : host.calls("command")) EXPECT_EQ("$M04F", c.Text);
}

// The missing-file message as the host should receive it.
std::string missing_message(const std::string& path) {
    std::string text = kTextMissingFile;
    return text.replace(text.find("%s"), 2, path);
}

TEST_F(OpenEntriesTest, AMissingFileIsAnnouncedWithItsWholePath) {
    const std::string p79 = "C:\\" + std::string(72, 'B') + ".TXT";
    mark(0);
    mark(1);
    menu({{.Path = "C:\\LOG\\$y.LOG"}, {.Path = p79}});
    host.open(1);
    host.open(-1);
    open_chosen(1);
    EXPECT_EQ("open signal message open signal message", host.kinds());
    for (const RecordedCall& c : host.calls("signal")) EXPECT_EQ(5, c.Regs.BX >> 8);
    ASSERT_EQ(2u, host.calls("message").size());
    EXPECT_EQ(missing_message("C:\\LOG\\1994.LOG"), host.calls("message")[0].Text);
    EXPECT_EQ(missing_message(p79), host.calls("message")[1].Text);
    EXPECT_EQ(0, host.calls("message")[1].Regs.CX);
}

TEST_F(OpenEntriesTest, AMissingNameOfTheLongestLengthIsShownWhole) {
    const std::string name = "C:\\" + std::string(252, 'N');  // 255 bytes
    menu({{.Path = "C:\\*.*"}});
    host.list({name});
    host.open(1);
    open_chosen(1);
    EXPECT_EQ(Paths{name}, opened());
    ASSERT_EQ(1u, host.calls("message").size());
    EXPECT_EQ(missing_message(name), host.calls("message")[0].Text);
}

TEST_F(OpenEntriesTest, NamesThatCannotBeTakenWholeArePassedOver) {
    menu({{.Path = "C:\\*.*"}});
    host.list({"C:\\A", "C:\\" + std::string(253, 'L'), "C:\\B"});  // 256 bytes do not fit
    host.ListAnswers.push_back({.Names = {"C:\\C", "C:\\UNTERMINATED"}, .Terminated = false});
    open_chosen(1);
    EXPECT_EQ((Paths{"C:\\A", "C:\\B"}), opened());
    host.Calls.clear();
    open_chosen(1);
    EXPECT_EQ(Paths{"C:\\C"}, opened());
}

// The list is read only within its segment: a pointer table that crosses
// offset FFFFh is read up to the last pointer that lies whole before it. The
// fake lays the table on from offset 0, so a read that wrapped would find
// the pointer of the name past the crossing there.
TEST_F(OpenEntriesTest, APointerTableCrossingTheSegmentEndIsReadUpToTheCrossing) {
    struct Case {
        uint16_t TableOffset;
        Paths Opened;
    } cases[] = {
        {0xFFF4, {"C:\\A", "C:\\B", "C:\\C"}},  // the third pointer ends at FFFFh
        {0xFFF8, {"C:\\A", "C:\\B"}},           // the third pointer starts at 0
        {0xFFFA, {"C:\\A"}},                    // the second pointer straddles FFFFh
        {0xFFFE, {}},                            // so does the first
    };
    menu({{.Path = "C:\\*.*"}});
    for (const Case& c : cases) {
        host.Calls.clear();
        host.ListAnswers.push_back({.Names = {"C:\\A", "C:\\B", "C:\\C"}, .TableOffset = c.TableOffset});
        open_chosen(1);
        EXPECT_EQ(c.Opened, opened()) << c.TableOffset;
    }
}

TEST_F(OpenEntriesTest, ACountBeyondTheNamesNeitherHangsNorRereadsTheList) {
    menu({{.Path = "C:\\*.*"}});
    for (int count : {5, 20000, 65535}) {
        host.Calls.clear();
        host.ListAnswers.push_back({.Names = {"C:\\A", "C:\\B"}, .Count = count});
        open_chosen(1);
        EXPECT_EQ((Paths{"C:\\A", "C:\\B"}), opened()) << count;
    }
}

}  // namespace
