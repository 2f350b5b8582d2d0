/*
 * Builds a small drive C: in a temporary folder and checks what preview_entry reports for DOS
 * paths asked of it: the kind, the path once its date macros are filled in, the local path, and
 * the text or names found there. The fixture maps the folder into a DriveMap and passes a fixed
 * time, so paths made from macros are the same on any day. Other tests compare the whole tree
 * before and after previews, set the cancel flag, and read the result as the words preview_text
 * makes of it. item_path_token is tested alone, since it needs no drive.
 */
#include "kob-host/preview/entry_preview.h"

#include <ftw.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <tuple>

#include "gtest/gtest.h"
#include "kob-host/preview/preview_text.h"
#include "testing/temp_folder.h"

namespace {

// 09:05:02 on Monday 7 March 1994.
constexpr PlatformTime kMarch7 = {
    .Year = 1994, .Month = 3, .Day = 7, .Weekday = 1, .Hour = 9, .Minute = 5, .Second = 2};

// Both limits lie above what the drive holds (at most three files in a list, two lines in a text),
// so nothing is cut unless a test passes limits of its own.
constexpr PreviewLimits kLimits = {.Names = 10, .Lines = 5};

// Drive C: on disk:
//   DOC/memo.txt (UTF-8)  DOC/sjis.txt (CP932)
//   SRC/a.c  SRC/B.C  SRC/x.h  SRC/a:b (DOS cannot hold it)  SRC/sub/
//   LOG/  <hyo>/x.txt (the CP932 form of the folder's name ends in 5Ch)
//   pipe (a FIFO)  null (a link to /dev/null)
class EntryPreviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdir makes one level at a time, so SRC must come before SRC/sub, and the folders before
        // the files, since an ofstream makes no folder.
        for (const char* dir : {"DOC", "SRC", "SRC/sub", "LOG", "\xe8\xa1\xa8"}) mkdir(at(dir).c_str(), 0755);
        std::ofstream(at("DOC/memo.txt")) << "first line\nsecond\n";
        // The first byte, 93h, cannot start a UTF-8 character, so this text can only be read as
        // CP932.
        std::ofstream(at("DOC/sjis.txt")) << "\x93\xfa\x96\x7b\r\n";
        for (const char* file : {"SRC/a.c", "SRC/B.C", "SRC/x.h", "SRC/a:b", "\xe8\xa1\xa8/x.txt"}) {
            std::ofstream(at(file)) << "x";
        }
        mkfifo(at("pipe").c_str(), 0600);
        symlink("/dev/null", at("null").c_str());
        // Folders is indexed by drive letter, A: being 0. Current makes C: the drive of a path
        // without a letter, such as "\doc\sjis.txt". With Count at 4 the letters end at D:, which
        // leaves E: for the unmapped case.
        drives_.Folders[2] = root_;  // C:
        drives_.Current = 2;
        drives_.Count = 4;
    }
    std::string at(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
    // Tests that need other limits or a cancel flag call preview_entry themselves.
    EntryPreview preview(const std::string& dos, bool read_only = false) {
        return preview_entry(drives_, PreviewRequest{.DosPath = dos, .ReadOnly = read_only}, kMarch7, kLimits);
    }
    TempFolder temp_{"kob_preview"};
    // Members are initialized in the order they are declared, so temp_ must stay above root_,
    // which reads its path.
    std::string root_ = temp_.path();
    DriveMap drives_;
};

TEST_F(EntryPreviewTest, NamesWhatTheOpenOpens) {
    // The table below keeps years.c_str(), so the string must be finished before the table is
    // built and not change after. As typed it has only 127 bytes; each two-byte "$y" becoming the
    // four bytes "1994" is what makes it too long.
    std::string years;
    for (int i = 0; i < 63; ++i) years += "$y";
    years += "\\";
    // A name that exists is found whatever its case, and the local path has the spelling on disk:
    // MEMO.TXT gives DOC/memo.txt. A name that does not exist keeps the case it was asked with. A
    // path ending in '\' is opened with "*.*" added.
    const struct {
        const char* dos;
        PreviewKind kind;
        const char* opened;  // the DOS path as opened
        const char* local;   // below the drive's folder; null: none
    } cases[] = {
        {"C:\\DOC\\MEMO.TXT", PreviewKind::File, "C:\\DOC\\MEMO.TXT", "DOC/memo.txt"},
        {"\\doc\\sjis.txt", PreviewKind::File, "\\doc\\sjis.txt", "DOC/sjis.txt"},
        {"C:\\DOC\\NEW.TXT", PreviewKind::NewFile, "C:\\DOC\\NEW.TXT", "DOC/NEW.TXT"},
        {"C:\\LOG\\L$y$m$d.TXT", PreviewKind::NewFile, "C:\\LOG\\L19940307.TXT", "LOG/L19940307.TXT"},
        {"C:\\T$h$n$c\\A.TXT", PreviewKind::NewFile, "C:\\T090502\\A.TXT", "T090502/A.TXT"},
        {"C:\\SRC", PreviewKind::FolderAsFile, "C:\\SRC", "SRC"},
        {"C:\\PIPE", PreviewKind::NotRegular, "C:\\PIPE", "pipe"},
        {"C:\\NULL", PreviewKind::NotRegular, "C:\\NULL", "null"},
        {"C:\\SRC\\", PreviewKind::List, "C:\\SRC\\*.*", nullptr},
        {"C:\\SRC\\*.C", PreviewKind::List, "C:\\SRC\\*.C", nullptr},
        {"C:\\$y\\*.*", PreviewKind::List, "C:\\1994\\*.*", nullptr},
        {"E:\\X.TXT", PreviewKind::Unmapped, "E:\\X.TXT", nullptr},
        {"C:\\DOC\\MEMO.TXT\\X", PreviewKind::Unresolved, "C:\\DOC\\MEMO.TXT\\X", nullptr},
        {"$x$", PreviewKind::Nothing, "", nullptr},
        // 63 "$y" and a '\': 253 bytes once filled in, no room for "*.*".
        {years.c_str(), PreviewKind::TooLong, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EntryPreview p = preview(c.dos);
        EXPECT_EQ(p.Kind, c.kind) << c.dos;
        // A null opened leaves the DOS path unchecked, but a null local still demands an empty
        // LocalPath.
        if (c.opened != nullptr) {
            EXPECT_EQ(p.DosPath, c.opened) << c.dos;
        }
        EXPECT_EQ(p.LocalPath, c.local == nullptr ? "" : at(c.local)) << c.dos;
    }
}

TEST_F(EntryPreviewTest, AFileShowsItsFirstLines) {
    EntryPreview utf8 = preview("C:\\DOC\\MEMO.TXT", true);
    EXPECT_TRUE(utf8.ReadOnly);
    EXPECT_EQ(utf8.File.Text, GlanceText::Utf8);
    EXPECT_EQ(utf8.File.Lines, (std::vector<std::string>{"first line", "second"}));
    EntryPreview cp932 = preview("C:\\DOC\\SJIS.TXT");
    EXPECT_EQ(cp932.File.Text, GlanceText::Cp932);
    // The CR LF is gone and the four CP932 bytes have become two characters in UTF-8.
    EXPECT_EQ(cp932.File.Lines, (std::vector<std::string>{"日本"}));
}

TEST_F(EntryPreviewTest, ANewFileTellsWhetherItsFolderIsThere) {
    EXPECT_TRUE(preview("C:\\DOC\\NEW.TXT").FolderExists);
    EXPECT_FALSE(preview("C:\\NODIR\\NEW.TXT").FolderExists);
}

TEST_F(EntryPreviewTest, AFifoOrDeviceIsNamedWithWhy) {
    EXPECT_EQ(preview("C:\\PIPE").Fault, "is a FIFO, not a regular file");
    // null is a link, so this answer shows that the link's target is judged and not the link.
    EXPECT_EQ(preview("C:\\NULL").Fault, "is a device, not a regular file");
}

TEST_F(EntryPreviewTest, AListCountsItsFilesAndTheNamesLeftOut) {
    EntryPreview all = preview("C:\\SRC\\", true);
    EXPECT_TRUE(all.ReadOnly);
    // SRC has five entries: three files that count, a:b that is left out, and the folder sub,
    // which is in neither number.
    EXPECT_EQ(all.List.Count, 3u);
    EXPECT_EQ(all.List.LeftOut, 1u);  // a:b
    // The order is by byte value, in which 'B' (42h) comes before 'a' (61h).
    EXPECT_EQ(all.List.Paths, (std::vector<std::string>{at("SRC/B.C"), at("SRC/a.c"), at("SRC/x.h")}));
    EntryPreview c = preview("c:\\src\\*.c");
    EXPECT_EQ(c.List.Paths, (std::vector<std::string>{at("SRC/B.C"), at("SRC/a.c")}));
    // A folder whose CP932 name ends in the byte 5Ch.
    EntryPreview hyo = preview("C:\\\x95\x5c\\");
    // Of the two 5Ch bytes at the end of this path, the first belongs to the character and only
    // the second separates names.
    EXPECT_EQ(hyo.List.Paths, (std::vector<std::string>{at("\xe8\xa1\xa8/x.txt")}));
    EXPECT_EQ(preview("C:\\NODIR\\*.*").List.Count, 0u);
}

TEST_F(EntryPreviewTest, AListKeepsAtMostItsLimitOfNames) {
    EntryPreview p = preview_entry(drives_, PreviewRequest{.DosPath = "C:\\SRC\\"}, kMarch7,
                                   PreviewLimits{.Names = 2, .Lines = 1});
    // The limit cuts the names kept, not the count: preview_text needs both to tell how many more
    // there are.
    EXPECT_EQ(p.List.Count, 3u);
    EXPECT_EQ(p.List.Paths.size(), 2u);
}

// Every name below root with its size and modification time, links
// not followed.
using TreeState = std::map<std::string, std::tuple<off_t, time_t, long>>;
// nftw hands its callback no pointer of the caller's, so the map is reached through this global.
// Only one walk may run at a time.
TreeState* WalkedTree = nullptr;  // the state tree_state() is filling

int note_name(const char* path, const struct stat* st, int, struct FTW*) {
    (*WalkedTree)[path] = {st->st_size, st->st_mtim.tv_sec, st->st_mtim.tv_nsec};
    // Any other value would end the walk early and leave names out of the state.
    return 0;
}

TreeState tree_state(const std::string& root) {
    TreeState state;
    WalkedTree = &state;
    // FTW_PHYS records the link null itself instead of /dev/null, whose times have nothing to do
    // with the drive. The 16 bounds how many folders nftw holds open at once.
    nftw(root.c_str(), note_name, 16, FTW_PHYS);
    WalkedTree = nullptr;
    return state;
}

// A preview of every kind writes nothing and makes nothing: not the new
// file, nor its missing folder, nor a date macro's folder.
TEST_F(EntryPreviewTest, LeavesTheDriveAsItWas) {
    TreeState before = tree_state(root_);
    for (const char* dos : {"C:\\DOC\\MEMO.TXT", "C:\\DOC\\SJIS.TXT", "C:\\DOC\\NEW.TXT", "C:\\NODIR\\NEW.TXT",
                            "C:\\LOG\\$y\\L$m$d.TXT", "C:\\SRC\\", "C:\\SRC\\*.C", "C:\\NODIR\\*.*", "C:\\$y\\",
                            "C:\\SRC", "C:\\PIPE", "C:\\NULL"}) {
        // Ensures that the path got as far as the drive; an unresolved one would leave the tree
        // alone without proving anything.
        EXPECT_NE(preview(dos, true).Kind, PreviewKind::Unresolved) << dos;
        EXPECT_EQ(tree_state(root_), before) << dos;
    }
}

TEST_F(EntryPreviewTest, StopsWhenCancelled) {
    // Set before the call, so the outcome does not depend on timing.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(preview_entry(drives_, PreviewRequest{.DosPath = "C:\\SRC\\"}, kMarch7, kLimits, &cancel).Kind,
              PreviewKind::Cancelled);
}

TEST(ItemPathToken, TakesThePathOutOfAMenuItem) {
    // 3 + 40 = 43 bytes. The path then ends at the first ':' past the column, not at the one after
    // the drive letter, and later colons belong to the title.
    const std::string long_path = "C:\\" + std::string(40, 'P');  // past the 32-byte column
    const struct {
        std::string item;
        std::string token;
    } cases[] = {
        {" C:\\DOC\\MEMO.TXT                 :memo", "C:\\DOC\\MEMO.TXT"},
        {"*C:\\A.TXT                        :", "C:\\A.TXT"},
        {" " + std::string(32, 'Q') + ":a:b c", std::string(32, 'Q')},
        {" " + long_path + ":x:y", long_path},
        {" " + long_path + ":", long_path},
        {" C:\\\x95\x5c\\                       :folder", "C:\\\x95\x5c\\"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(item_path_token(c.item), c.token) << c.item;
}

// The words a person reads, in English (no catalog is loaded here).
TEST_F(EntryPreviewTest, SaysWhatEnterOpens) {
    // The messages pass through the locale's encoding on their way to UTF-8, so the locale must be
    // able to hold what they contain.
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const struct {
        const char* dos;
        std::vector<std::string> head;
    } cases[] = {
        {"C:\\LOG\\$y$m$d.TXT",
         {"C:\\LOG\\19940307.TXT", at("LOG/19940307.TXT"), "new file: it is not there yet, and opens empty",
          "its folder is there"}},
        {"C:\\SRC\\*.C", {"C:\\SRC\\*.C", "2 files open"}},
        {"C:\\SRC\\", {"C:\\SRC\\*.*", "3 files open",
                       "1 names left out: DOS cannot hold them, or they are past KOB's 64 KB host area"}},
        {"C:\\PIPE", {"C:\\PIPE", at("pipe") + ": is a FIFO, not a regular file; it is not opened"}},
        {"E:\\X.TXT", {"E:\\X.TXT", "drive E: is not mapped: nothing opens"}},
    };
    for (const auto& c : cases) EXPECT_EQ(preview_text(preview(c.dos)).Head, c.head) << c.dos;
    PreviewText file = preview_text(preview("C:\\DOC\\MEMO.TXT", true));
    // Head[0] is the DOS path and Head[1] the local one.
    EXPECT_EQ(file.Head[2], "opens read-only");
    EXPECT_EQ(file.Body, (std::vector<std::string>{"first line", "second"}));
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    setlocale(LC_CTYPE, "C");
}

}  // namespace
