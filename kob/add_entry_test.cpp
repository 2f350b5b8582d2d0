/*
 * Checks how a local path, a comment and a definition file's bytes turn into one appended entry
 * line. The EntryPath tests map drives to folders and compare the DOS path or the refusal; a name
 * with a blank makes entry_path() list the folder on disk, so the test of that rule builds real
 * files in a temporary folder. The EntryLine test joins path and comment. The last two tests
 * append to definition files given as byte strings, first whole and then in pieces, and compare
 * every byte of the result.
 */
#include "kob/add_entry.h"

#include <string.h>
#include <sys/stat.h>

#include <fstream>

#include "gtest/gtest.h"
#include "testing/temp_folder.h"

namespace {

// Folders is indexed by drive letter counted from A, as entry_path() adds the index to 'A': 2 is
// C: and 3 is D:. The folder of D: lies inside that of C:, so a path under /w is held by both and
// the choice between them is put to the test.
DriveMap drives_c_and_d() {
    DriveMap drives;
    // Not = "/": GCC 12's -Wrestrict misfires on it at -O3.
    drives.Folders[2] = std::string(1, '/');
    drives.Folders[3] = std::string("/w", 2);
    drives.Count = 4;
    return drives;
}

// "/wx/a" begins with the bytes of "/w" but is not inside that folder, so it must land on C:. "/w"
// and "/" leave no names after the drive's folder is cut off; the path is then the bare "D:\" or
// "C:\", which already ends in '\' and must not get a second one.
TEST(EntryPath, IsTheDosPathOnTheDeepestDriveHoldingIt) {
    const struct {
        const char* local;
        bool folder;
        const char* dos;
    } cases[] = {
        {"/home/a/notes.txt", false, "C:\\home\\a\\notes.txt"},
        {"/w/src/a.c", false, "D:\\src\\a.c"},
        {"/w/src", true, "D:\\src\\"},
        {"/w", true, "D:\\"},
        {"/", true, "C:\\"},
        {"/wx/a", false, "C:\\wx\\a"},
        {"/home/a/日本語.TXT", false, "C:\\home\\a\\日本語.TXT"},
        {"/home/a/.config/kob/kob.def", false, "C:\\home\\a\\.config\\kob\\kob.def"},
    };
    for (const auto& c : cases) {
        std::string dos, err;
        ASSERT_TRUE(entry_path(drives_c_and_d(), c.local, c.folder, &dos, &err)) << c.local << ": " << err;
        EXPECT_EQ(dos, c.dos) << c.local;
    }
}

TEST(EntryPath, RefusesAPathAnEntryCannotCarry) {
    // One byte over: "C:\\" and 77 bytes of name make 80.
    std::string long_path(78, 'x');
    long_path[0] = '/';
    // The expected text is a part of the message, enough to tell which check refused the path.
    // Only "my notes.txt" gets as far as listing files, and it counts on /nowhere holding no
    // match; the others are refused by their names or by the length before the disk is looked at.
    const struct {
        const char* local;
        const char* err;
    } cases[] = {
        {"/home/a b/notes.txt", "the folder name 'a b' holds ' ', which an entry's path cannot hold"},
        {"/nowhere/my notes.txt", "'my notes.txt' holds a blank, which an entry writes as '?' (any one character); "
                                  "but C:\\nowhere\\my?notes.txt names no file now"},
        {"/home/a\tb", "holds '\\x09'"},
        {"/home/a;b", "holds ';'"},
        {"/home/a,b", "holds ','"},
        {"/log/$y.txt", "the name '$y.txt' holds '$', which KOB would read as a date macro"},
        {"/home/snow☃.txt", "the name 'snow☃.txt' has a character CP932 cannot write"},
        {"/home/yen¥.txt", "has a character CP932 cannot write"},
        {"/home/a:b", "DOS cannot hold the name 'a:b'"},
        {"/home/a*b", "DOS cannot hold the name 'a*b'"},
        {"/dev2/con.txt", "DOS cannot hold the name 'con.txt'"},
        {"/dev2/LPT1", "DOS cannot hold the name 'LPT1'"},
        {long_path.c_str(), "its DOS path C:\\xxx"},
    };
    for (const auto& c : cases) {
        std::string dos, err;
        EXPECT_FALSE(entry_path(drives_c_and_d(), c.local, false, &dos, &err)) << c.local;
        EXPECT_NE(err.find(c.err), std::string::npos) << c.local << ": " << err;
    }
    // The longest path that passes: the '/' and 76 bytes of name become "C:\" and the same 76
    // bytes, 79 in all, which is kEntryPathMax.
    std::string fits(77, 'x'), dos, err;
    fits[0] = '/';
    EXPECT_TRUE(entry_path(drives_c_and_d(), fits, false, &dos, &err)) << err;
    // With D: alone on /w, nothing holds /home/a, so the refusal comes before any name is checked.
    DriveMap only_d;
    only_d.Folders[3] = std::string("/w", 2);
    EXPECT_FALSE(entry_path(only_d, "/home/a", false, &dos, &err));
    EXPECT_EQ(err, "no mapped drive holds it (give --drive L=DIR)");
}

// "meeting?notes.txt" must also find "Meeting_Notes.txt", since the listing matches names without
// regard to case, and both other files have to appear in the message. "x y.txt" passes although
// the folder x_y.txt fits its pattern, because the listing holds files only.
TEST(EntryPath, WritesABlankAsAnyCharacterWhereThatNamesTheFileAlone) {
    TempFolder temp("kob_add");
    const std::string root = temp.path();
    for (const char* file : {"solo file.txt", "meeting notes.txt", "Meeting_Notes.txt", "meeting-notes.txt",
                             "x y.txt"}) {
        std::ofstream(root + "/" + file) << "x\n";
    }
    mkdir((root + "/x_y.txt").c_str(), 0755);  // a folder: no wildcard opens it
    DriveMap drives;
    drives.Folders[3] = root;
    drives.Count = 4;
    const struct {
        const char* name;
        const char* dos;  // null: refused with err
        const char* err;
    } cases[] = {
        {"solo file.txt", "D:\\solo?file.txt", nullptr},
        {"x y.txt", "D:\\x?y.txt", nullptr},
        {"meeting notes.txt", nullptr,
         "the name 'meeting notes.txt' holds a blank, which an entry writes as '?' (any one character); but "
         "D:\\meeting?notes.txt names 'Meeting_Notes.txt', 'meeting-notes.txt' too: rename one of them, or write "
         "the entry with kob --edit"},
        {"gone file.txt", nullptr, "D:\\gone?file.txt names no file now"},
    };
    for (const auto& c : cases) {
        std::string dos, err;
        bool made = entry_path(drives, root + "/" + c.name, false, &dos, &err);
        // A null dos marks a case that must be refused; err is then the part of the message to
        // look for.
        EXPECT_EQ(made, c.dos != nullptr) << c.name << ": " << err;
        if (c.dos != nullptr) {
            EXPECT_EQ(dos, c.dos) << c.name;
        } else {
            EXPECT_NE(err.find(c.err), std::string::npos) << c.name << ": " << err;
        }
    }
}

// "C:\R" is the path for which the blank before ';' matters: without it the final R would stand
// right before the ';' and read as the read-only marker. A ';' inside the comment is kept as it
// is.
TEST(EntryLine, PutsTheCommentAfterABlankAndASemicolon) {
    std::string line, err;
    ASSERT_TRUE(entry_line("C:\\A.TXT", "", &line, &err));
    EXPECT_EQ(line, "C:\\A.TXT");
    ASSERT_TRUE(entry_line("C:\\R", "メモ; a/b", &line, &err));
    EXPECT_EQ(line, "C:\\R ;メモ; a/b");
    const struct {
        std::string comment;
        const char* err;
    } refused[] = {
        {"a\nb", "the comment holds a line end or a control character"},
        {"a\rb", "the comment holds a line end or a control character"},
        {"雪☃", "the comment '雪☃' has a character CP932 cannot write"},
        {"a,b", "the comment holds ',', which the menu shows as a blank (',' separates its items); write another "
                "character"},
        {std::string(128, 'x'), "the comment is 128 bytes long in CP932; KOB keeps at most 127"},
    };
    // These cases compare the whole message, unlike the path tests, so a change of wording in
    // entry_line() has to be made here too.
    for (const auto& c : refused) {
        EXPECT_FALSE(entry_line("C:\\A", c.comment, &line, &err)) << c.comment;
        EXPECT_EQ(err, c.err) << c.comment;
    }
    // 127 bytes is the last length that passes; the table above refuses 128.
    EXPECT_TRUE(entry_line("C:\\A", std::string(127, 'x'), &line, &err));
}

// The first line's end decides, not the last one's: "a\nb\r\n" gets LF. A file without any line
// end gets LF as well, and one whose last line is open, such as "a\r\nb", has that line closed
// before the entry. An empty file gets no line end in front.
TEST(AppendEntry, KeepsEveryByteAndFollowsTheFilesEncodingAndLineEnd) {
    const struct {
        std::string old_bytes;
        std::string line;
        std::string new_bytes;
    } cases[] = {
        {"", "C:\\A", "C:\\A\n"},
        {"a\n", "C:\\A", "a\nC:\\A\n"},
        {"a\r\nb\r\n", "C:\\A", "a\r\nb\r\nC:\\A\r\n"},
        {"a\r\nb", "C:\\A", "a\r\nb\r\nC:\\A\r\n"},
        {"a\nb\r\n", "C:\\A", "a\nb\r\nC:\\A\n"},
        {"\x1a", "C:\\A", "\x1a\nC:\\A\n"},
        // UTF-8 stays UTF-8, and an ASCII file takes UTF-8.
        {"; メモ\n", "C:\\表 ;予定", "; メモ\nC:\\表 ;予定\n"},
        {"; memo\r\n", "C:\\表", "; memo\r\nC:\\表\r\n"},
        // CP932 (メモ is 83 81 83 82) stays CP932: 表 is 95 5C, 予定 is 97 5C 92 E8.
        {"; \x83\x81\x83\x82\r\n", "C:\\表 ;予定", "; \x83\x81\x83\x82\r\nC:\\\x95\x5C ;\x97\x5C\x92\xE8\r\n"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        ASSERT_TRUE(append_entry(c.old_bytes, c.line, &out, &err)) << c.old_bytes << ": " << err;
        EXPECT_EQ(out, c.new_bytes) << testing::PrintToString(c.old_bytes);
    }
}

TEST(DefinitionTail, ReadsAFileInPiecesAsItReadsItWhole) {
    // A CR LF and a CP932 character split between pieces; a CP932 file
    // whose one long line is not judged (so it reads as UTF-8 by its other
    // lines); a long UTF-8 line that is not judged either.
    std::string long_line(kMaxDefinitionLine + 1, 'x');
    // In the last two cases the long line and the short one are in different encodings. The long
    // line exceeds kMaxDefinitionLine and is dropped unjudged, so the short one decides how 表 is
    // written: as UTF-8 in the third case, as 95 5C in the fourth.
    const struct {
        std::string old_bytes;
        std::string new_bytes;
    } cases[] = {
        {"a\r\nb", "a\r\nb\r\nC:\\表\r\n"},
        {"; \x83\x81\x83\x82\r\n", "; \x83\x81\x83\x82\r\nC:\\\x95\x5C\r\n"},
        {"; \x83\x81" + long_line + "\n; メ\n", "; \x83\x81" + long_line + "\n; メ\nC:\\表\n"},
        {"; メ" + long_line + "\n; \x83\x81\n", "; メ" + long_line + "\n; \x83\x81\nC:\\\x95\x5C\n"},
    };
    for (const auto& c : cases) {
        // Pieces of one byte put CR and LF in separate take() calls, so the CR has to be
        // remembered from the call before. Pieces of 4096 bytes take the two short files whole.
        for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{4096}}) {
            DefinitionTail tail;
            for (size_t at = 0; at < c.old_bytes.size(); at += piece) {
                tail.take(std::string_view(c.old_bytes).substr(at, piece));
            }
            std::string bytes, err;
            ASSERT_TRUE(tail.tail("C:\\表", &bytes, &err)) << err;
            EXPECT_EQ(c.old_bytes + bytes, c.new_bytes) << testing::PrintToString(c.old_bytes.substr(0, 20)) << piece;
        }
    }
}

}  // namespace
