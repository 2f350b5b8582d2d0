#include "kob-host/drives/drive_paths.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "gtest/gtest.h"
#include "kob-host/records/cp932.h"
#include "protocol/host_protocol.h"
#include "testing/temp_folder.h"

namespace {

// A drive folder on disk:
//   top.txt  <emoji>.c
//   DOC/memo.txt  DOC/Readme
//   Src/a.c  Src/B.C  Src/sub/
//   <hyo>/x.txt   (the CP932 form of the name ends in the byte '\')
class DosPathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* dir : {"DOC", "Src", "Src/sub", "\xe8\xa1\xa8"}) mkdir((root_ + "/" + dir).c_str(), 0755);
        for (const char* file : {"top.txt", "\xf0\x9f\x98\x80.c", "DOC/memo.txt", "DOC/Readme", "Src/a.c", "Src/B.C",
                                 "\xe8\xa1\xa8/x.txt"}) {
            std::ofstream(root_ + "/" + file) << "x";
        }
        drives_.Folders[2] = root_;           // C:
        drives_.Folders[3] = root_ + "/DOC";  // D:
        drives_.Current = 2;
        drives_.Count = 4;
    }
    TempFolder temp_{"kob_drive"};
    std::string root_ = temp_.path();
    DriveMap drives_;
};

TEST_F(DosPathsTest, ResolvesInTheDriveFolder) {
    const struct {
        const char* dos;
        const char* local;  // below the root; null: does not resolve
        bool exists;
    } cases[] = {
        {"C:\\DOC\\memo.txt", "/DOC/memo.txt", true},
        {"C:\\DOC\\MEMO.TXT", "/DOC/memo.txt", true},  // case falls back per component
        {"c:\\doc\\Memo.Txt", "/DOC/memo.txt", true},
        {"\\DOC\\MEMO.TXT", "/DOC/memo.txt", true},  // no drive: the current one
        {"DOC\\MEMO.TXT", "/DOC/memo.txt", true},
        {"C:DOC\\MEMO.TXT", "/DOC/memo.txt", true},
        {"C:/Src/A.C", "/Src/a.c", true},
        {"C:\\DOC\\.\\..\\..\\..\\DOC\\MEMO.TXT", "/DOC/memo.txt", true},  // ".." stops at the drive
        {"C:\\..", "", true},
        {"C:\\", "", true},
        {"D:\\..\\MEMO.TXT", "/DOC/memo.txt", true},
        {"D:\\..\\Src\\A.C", "/DOC/Src/A.C", false},  // Src is not on D:
        {"C:\\DOC\\NEW.TXT", "/DOC/NEW.TXT", false},
        {"C:\\NOPE\\X.TXT", "/NOPE/X.TXT", false},  // a new file in a new folder
        {"C:\\NOPE\\New\\..\\..\\..\\X.TXT", "/X.TXT", false},
        {"C:\\NOPE\\..\\TOP.TXT", "/top.txt", true},
        {"C:\\TOP.TXT\\X", nullptr, false},  // a file is no folder
        {"E:\\X", nullptr, false},           // not mapped
        {"C:\\\x95\x5c\\X.TXT", "/\xe8\xa1\xa8/x.txt", true},
        {"C:\\DOC\\\x80", nullptr, false},  // not CP932
    };
    for (const auto& c : cases) {
        LocalPath out;
        bool ok = resolve_dos_path(drives_, c.dos, &out);
        EXPECT_EQ(ok, c.local != nullptr) << c.dos;
        if (!ok || c.local == nullptr) continue;
        EXPECT_EQ(out.Path, root_ + c.local) << c.dos;
        EXPECT_EQ(out.Exists, c.exists) << c.dos;
    }
}

// A symbolic link inside a drive folder is followed, wherever it points;
// ".." after it goes back in the DOS path, not in the link's target.
TEST_F(DosPathsTest, FollowsLinksAndClimbsTheDosPath) {
    ASSERT_EQ(symlink((root_ + "/Src").c_str(), (root_ + "/DOC/SRCLINK").c_str()), 0);
    const struct {
        const char* dos;
        const char* local;  // below the root
        bool exists;
    } cases[] = {
        {"C:\\DOC\\SRCLINK\\A.C", "/DOC/SRCLINK/a.c", true},
        {"C:\\DOC\\SRCLINK\\..\\MEMO.TXT", "/DOC/memo.txt", true},
        {"D:\\SRCLINK\\..\\..\\B.C", "/DOC/B.C", false},  // D: is DOC, whatever the link reaches
    };
    for (const auto& c : cases) {
        LocalPath out;
        ASSERT_TRUE(resolve_dos_path(drives_, c.dos, &out)) << c.dos;
        EXPECT_EQ(out.Path, root_ + c.local) << c.dos;
        EXPECT_EQ(out.Exists, c.exists) << c.dos;
    }
    EXPECT_EQ(list_dos_files(drives_, "D:\\SRCLINK\\*.C").Names,
              (std::vector<std::string>{"D:\\SRCLINK\\B.C", "D:\\SRCLINK\\a.c"}));
}

TEST(DosWildcardMatch, MatchesAsDosDoes) {
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},     {"*.*", "A.C", true},      {"*.*", ".profile", true},
        {"*.C", "A.C", true},        {"*.C", "a.c", true},      {"*.c", "A.C", true},
        {"*.C", "A.CPP", false},     {"*.C", "AC", false},      {"A?.C", "AB.C", true},
        {"A?.C", "A.C", false},      {"A?.C", "ABC.C", false},  {"*", "ANY.THING", true},
        {"*", "", true},             {"", "", true},            {"", "A", false},
        {"A*B*C", "AxxBxxC", true},  {"A*B*C", "AxxBxx", false}, {"*AB", "AAB", true},
        {"MEMO.TXT", "memo.txt", true},
        {"?.TXT", "\x95\x5c.TXT", true},          // '?' is one two-byte character
        {"??.TXT", "\x95\x5c.TXT", false},
        {"\x95\x5c*", "\x95\x5c\x82\xcd", true},  // two-byte characters match exactly
        {"\x95\x7c", "\x95\x5c", false},          // a trail byte is never case-folded ...
        {"\x82\x61", "\x82\x41", false},          // ... even where it looks like a letter
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
    }
}

TEST_F(DosPathsTest, ListsRegularFilesAsWritten) {
    const struct {
        const char* pattern;
        std::vector<std::string> names;
        uint32_t left_out;
    } cases[] = {
        {"C:\\SRC\\*.*", {"C:\\SRC\\B.C", "C:\\SRC\\a.c"}, 0},  // no folder, sorted by bytes
        {"c:\\src\\*.c", {"c:\\src\\B.C", "c:\\src\\a.c"}, 0},
        {"C:\\SRC\\A.*", {"C:\\SRC\\a.c"}, 0},
        {"C:\\*.*", {"C:\\top.txt"}, 1},  // the emoji name has no CP932 form
        {"C:\\*.C", {}, 1},               // ... and would match
        {"C:\\?.C", {}, 1},               // ... its emoji counting as one character
        {"C:\\??.C", {}, 0},
        {"*.TXT", {"top.txt"}, 0},
        {"D:*.*", {"D:Readme", "D:memo.txt"}, 0},
        {"C:\\\x95\x5c\\*.*", {"C:\\\x95\x5c\\x.txt"}, 0},
        {"C:\\NOPE\\*.*", {}, 0},
        {"E:\\*.*", {}, 0},
    };
    for (const auto& c : cases) {
        DosFileList list = list_dos_files(drives_, c.pattern);
        EXPECT_EQ(list.Names, c.names) << c.pattern;
        EXPECT_EQ(list.LeftOut, c.left_out) << c.pattern;
    }
}

// The list takes each name's type from its folder; a link is followed to
// what it leads to, so a link to a file is listed and one to a folder, or to
// nothing, is not.
TEST_F(DosPathsTest, ListsLinksToFilesAndNotToFolders) {
    for (const char* target : {"a.c", "sub", "gone"}) {
        std::string link = root_ + "/Src/to_" + target;
        ASSERT_EQ(symlink(target, link.c_str()), 0) << target;
    }
    DosFileList list = list_dos_files(drives_, "C:\\SRC\\*.*");
    EXPECT_EQ(list.Names, (std::vector<std::string>{"C:\\SRC\\B.C", "C:\\SRC\\a.c", "C:\\SRC\\to_a.c"}));
    EXPECT_EQ(list.LeftOut, 0u);
}

TEST(DosNameOf, HoldsOnlyNamesThatNameTheFileAgain) {
    const struct {
        const char* utf8;
        const char* cp932;  // null: DOS cannot hold it
    } cases[] = {
        {"MEMO.TXT", "MEMO.TXT"},
        {"a b.txt", "a b.txt"},
        {"\xe8\xa1\xa8", "\x95\x5c"},  // its trail byte is '\', but it is one character
        {"\xef\xbd\xb1", "\xb1"},      // a half-width katakana
        {"..\\SECRET.TXT", nullptr},
        {"A:B", nullptr},
        {"a*b", nullptr},
        {"a?b", nullptr},
        {"\"q\"", nullptr},
        {"<a>", nullptr},
        {"a|b", nullptr},
        {"new\nline", nullptr},
        {"esc\x1b[31m", nullptr},
        {"del\x7f", nullptr},
        {"tab\t", nullptr},
        {"\xc2\xa5..\xc2\xa5X", nullptr},  // CP932 writes the yen sign as '\'
        {"\xe2\x80\xbe", nullptr},         // ... and the overline as '~', which reads back as '~'
        {"\xe3\x80\x9c.TXT", nullptr},     // the wave dash comes back as the full-width tilde
        {"\xf0\x9f\x98\x80.c", nullptr},   // no CP932 form
        {"\xff.TXT", nullptr},             // not UTF-8
    };
    for (const auto& c : cases) {
        std::string cp932;
        bool held = dos_name_of(c.utf8, &cp932);
        EXPECT_EQ(held, c.cp932 != nullptr) << c.utf8;
        if (held && c.cp932 != nullptr) {
            EXPECT_EQ(cp932, c.cp932) << c.utf8;
        }
    }
}

// Files named as an attacker would name them, beside an ordinary one: none
// of them may be listed, and every name that is listed must open exactly the
// file it came from, the pattern's folder joined with the name.
TEST_F(DosPathsTest, NoListedNameOpensAnotherFile) {
    mkdir((root_ + "/DROP").c_str(), 0755);
    const char* hostile[] = {"..\\SECRET.TXT", "..\\..\\NEW.TXT", "A:B", "a*b", "a?b", "new\nline", "esc\x1b]0;x\x07",
                             "\xc2\xa5..\xc2\xa5top.txt", "\xe3\x80\x9c.TXT", "\xff.TXT", "a<b>c|d\"e"};
    for (const char* name : hostile) std::ofstream(root_ + "/DROP/" + name) << "x";
    for (const char* name : {"OK.TXT", "\xef\xbd\x9e.TXT", "\xe8\xa1\xa8.TXT"}) {
        std::ofstream(root_ + "/DROP/" + name) << "x";
    }
    const struct {
        const char* pattern;
        size_t folder_part;  // its length
        uint32_t left_out;
    } cases[] = {
        {"C:\\DROP\\*.*", 8, std::size(hostile)},
        {"C:\\drop\\*", 8, std::size(hostile)},
        {"C:\\DROP\\..\\DROP\\*.TXT", 16, 5},  // the names that end in .TXT, in any case
    };
    for (const auto& c : cases) {
        DosFileList list = list_dos_files(drives_, c.pattern);
        EXPECT_EQ(list.Names.size(), 3u) << c.pattern;
        EXPECT_EQ(list.LeftOut, c.left_out) << c.pattern;
        for (const std::string& name : list.Names) {
            std::string local, on_disk;
            ASSERT_TRUE(cp932_to_utf8(name.substr(c.folder_part), &on_disk)) << name;
            EXPECT_EQ(default_open_answer(drives_, name, &local), 0) << name;
            EXPECT_EQ(local, root_ + "/DROP/" + on_disk) << name;
        }
    }
}

TEST_F(DosPathsTest, OpenAnswersZeroOnlyForAnExistingFile) {
    const struct {
        std::string_view dos;
        int16_t answer;
    } cases[] = {
        {"C:\\DOC\\MEMO.TXT", 0},
        {"C:\\DOC\\NEW.TXT", 1},
        {"C:\\NEW\\NEW.TXT", 1},
        {"C:\\DOC", 1},
        {"E:\\X", 1},
        {std::string_view("C:\\DOC\\MEMO.TXT\0junk", 21), 1},  // a NUL names no file
    };
    for (const auto& c : cases) {
        std::string local;
        EXPECT_EQ(default_open_answer(drives_, c.dos, &local), c.answer) << c.dos;
    }
    std::string local;
    default_open_answer(drives_, "C:\\NEW\\NEW.TXT", &local);
    EXPECT_EQ(local, root_ + "/NEW/NEW.TXT") << "a new file in a new folder lost its path";
}

TEST_F(DosPathsTest, TellsWhyALocalFileIsNotOneToOpen) {
    ASSERT_EQ(mkfifo((root_ + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("loop", root_ + "/loop");
    std::filesystem::create_symlink("/dev/null", root_ + "/null");
    const struct {
        const char* name;
        const char* fault;
    } cases[] = {
        {"/top.txt", ""},
        {"/DOC", ""},
        {"/NEW.TXT", ""},  // the editor makes it
        {"/fifo", "is a FIFO, not a regular file"},
        {"/null", "is a device, not a regular file"},
        {"/loop", "is a link that leads round in a loop"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(local_file_fault(root_ + c.name), c.fault) << c.name;
    }
}

TEST_F(DosPathsTest, CountsNamesTooLongForKobAndTellsAnUnreadableFolder) {
    // C:\DOC\ and a name of 248 bytes: 255, as long as KOB takes; one more
    // byte is one too many.
    std::string fits(kHostPathMax - 7, 'F'), too_long(kHostPathMax - 6, 'L');
    for (const std::string& name : {fits, too_long}) std::ofstream(root_ + "/DOC/" + name) << "x";
    DosFileList list = list_dos_files(drives_, "C:\\DOC\\*.*");
    EXPECT_EQ(list.LeftOut, 1u);
    EXPECT_NE(std::find(list.Names.begin(), list.Names.end(), "C:\\DOC\\" + fits), list.Names.end());
    EXPECT_TRUE(list.Unread.empty());
    EXPECT_TRUE(list_dos_files(drives_, std::string_view("C:\\DOC\\*.*\0x", 12)).Names.empty());
    if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
    chmod((root_ + "/Src").c_str(), 0);
    list = list_dos_files(drives_, "C:\\SRC\\*.*");
    chmod((root_ + "/Src").c_str(), 0755);
    EXPECT_EQ(list.Unread, root_ + "/Src");
    EXPECT_EQ(list.Error, EACCES);
}

}  // namespace
