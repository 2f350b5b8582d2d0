/*
 * Tests how a menu's items are matched to a definition file's lines and get their read-only flags.
 * The table test feeds lines straight to a ReadOnlyFinder. The other two write a real file under
 * /tmp and go through read_only_items, so that opening the file, buffering it and cutting it into
 * lines are tested too. Several inputs hold a decoy marked R, so that a wrong match turns an
 * expected false into true.
 */
#include "kob-host/terminal/read_only_items.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// An item as KOB writes it: the mark, the path padded to 32 bytes, ':' and
// the comment.
std::string item(const std::string& path, const std::string& comment, char mark = ' ') {
    // A path of 32 bytes or more is neither padded nor cut: the ':' follows it directly.
    std::string padded = path.size() < 32 ? path + std::string(32 - path.size(), ' ') : path;
    return mark + padded + ":" + comment;
}

// The finder's answer for lines (each ended by CR LF) against items.
std::vector<bool> found(const std::vector<std::string>& lines, const std::vector<std::string>& items) {
    ReadOnlyFinder finder(items);
    for (const std::string& line : lines) {
        // Stops at the finder's first false, as read_only_items does, so lines after the last
        // item's are not judged here either.
        if (!finder.line(line + "\r\n")) break;
    }
    return finder.read_only();
}

TEST(ReadOnlyItemsTest, EachItemTakesTheMarkerOfItsOwnLine) {
    // 83 bytes, for the case of a path token too long for an item.
    const std::string long_path = "C:\\" + std::string(80, 'L');
    const struct {
        const char* Name;
        std::vector<std::string> Lines;
        std::vector<std::string> Items;
        std::vector<bool> ReadOnly;
    } cases[] = {
        {"marker apart from the path, which the item does not show",
         {"C:\\DOC\\MEMO.TXT R;memo", "C:\\DOC\\NOTES.TXT ;notes"},
         {item("C:\\DOC\\MEMO.TXT", "memo"), item("C:\\DOC\\NOTES.TXT", "notes")},
         {true, false}},
        {"the path's own last letter", {"C:\\BAR;note"}, {item("C:\\BAR", "note")}, {true}},
        {"a blank before the ';' is no marker",
         {"C:\\DOC\\MEMO.TXT R ;memo"},
         {item("C:\\DOC\\MEMO.TXT", "memo")},
         {false}},
        {"lines of other drives and remarks are passed over",
         {"; C:\\A.TXT R;a", "D:\\A.TXT R;a", "@DispMode X", "C:\\A.TXT R;a"},
         {item("C:\\A.TXT", "a", '*')},
         {true}},
        {"the same path twice: each item its own line, in order",
         {"C:\\A.TXT ;a", "C:\\A.TXT R;a"},
         {item("C:\\A.TXT", "a"), item("C:\\A.TXT", "a")},
         {false, true}},
        {"the same path with another comment is another item",
         {"C:\\A.TXT R;first", "C:\\A.TXT ;second"},
         {item("C:\\A.TXT", "second")},
         {false}},
        {"a ',' in the comment stands as a blank in the item",
         {"C:\\A.TXT R;one, two"},
         {item("C:\\A.TXT", "one  two")},
         {true}},
        {"lines KOB takes no item from are passed over",
         {"C:\\A,B.TXT R;x", long_path + " R;x", std::string("C:\\A.TXT R;\0x", 13), "C:\\A.TXT ;x"},
         {item("C:\\A.TXT", "x")},
         {false}},
        {"an item no line gives leaves the later ones matched",
         {"C:\\B.TXT R;b"},
         {item("C:\\A.TXT", "a"), item("C:\\B.TXT", "b")},
         {false, true}},
        {"the empty menu's entry", {"C:\\A.TXT R;a"}, {"Nothing "}, {false}},
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.Lines, c.Items), c.ReadOnly) << c.Name;
}

TEST(ReadOnlyItemsTest, ReadsOnlyARegularFile) {
    // mkdtemp writes the folder's name over the X's, so this must be an array, not a pointer to a
    // literal.
    char folder[] = "/tmp/kob-read-only-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/kob.def";
    const std::string fifo = std::string(folder) + "/fifo.def";
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // A line longer than KOB reads is judged by its first 255 bytes only:
    // its rest is no line of its own.
    fputs(("; " + std::string(253, 'x') + "C:\\A.TXT R;a\r\n").c_str(), f);
    fputs("C:\\A.TXT ;a\r\nC:\\B.TXT R;b", f);  // the last line without its end
    fclose(f);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> items = {item("C:\\A.TXT", "a"), item("C:\\B.TXT", "b")};
    // A would come out true if the tail after the remark's 2 + 253 bytes counted as a line; B is
    // true only if a last record without an LF is still given out.
    EXPECT_EQ(read_only_items(file, items), (std::vector<bool>{false, true}));
    // With no writer, a blocking open of the FIFO would hang the test rather than fail it.
    EXPECT_EQ(read_only_items(fifo, items), (std::vector<bool>{false, false})) << "a FIFO is never opened";
    EXPECT_EQ(read_only_items(std::string(folder) + "/none.def", items), (std::vector<bool>{false, false}));
    EXPECT_EQ(read_only_items("", items), (std::vector<bool>{false, false}));
    unlink(file.c_str());
    unlink(fifo.c_str());
    rmdir(folder);
}

TEST(ReadOnlyItemsTest, LinesThatStraddleTheReadsAreWhole) {
    char folder[] = "/tmp/kob-read-only-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/kob.def";
    // Remarks up to a few bytes before each 16 KB mark, then a line across it:
    // an item's line, then a long remark whose marker comes after its first
    // 255 bytes, then the next item's line.
    std::string text;
    auto fill_to = [&text](size_t mark) {
        while (text.size() + 40 < mark) text += "; " + std::string(36, 'r') + "\r\n";
        // The count is unsigned, so text may be at most mark - 5 bytes long here. For 16384 the
        // 40-byte remarks stop at 16360, which leaves 19 ';' and ends this line at 16381: the next
        // line has 3 bytes in one read and the rest in the following one. For 32768 they stop at
        // 32755, which leaves 8.
        text += std::string(mark - 5 - text.size(), ';') + "\r\n";
    };
    fill_to(16 * 1024);
    text += "C:\\C.TXT R;c\r\n";
    fill_to(32 * 1024);
    text += "; " + std::string(600, 'x') + "C:\\D.TXT R;d\r\n";
    text += "C:\\D.TXT ;d\r\n";
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    std::vector<std::string> items = {item("C:\\C.TXT", "c"), item("C:\\D.TXT", "d")};
    // D is false only if the long remark stays one record across two reads, its tail with the R
    // dropped.
    EXPECT_EQ(read_only_items(file, items),
              (std::vector<bool>{true, false}));
    unlink(file.c_str());
    rmdir(folder);
}

}  // namespace
