#include "kob-host/drive_paths.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "gtest/gtest.h"

namespace {

// A drive folder on disk:
//   top.txt  <emoji>.c
//   DOC/memo.txt  DOC/Readme
//   Src/a.c  Src/B.C  Src/sub/
//   <hyo>/x.txt   (the CP932 form of the name ends in the byte '\')
class DosPathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kob_drive_XXXXXX";
        root_ = mkdtemp(tmpl);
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
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string root_;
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
        {"D:\\..\\Src\\A.C", nullptr, false},  // Src is not on D:
        {"C:\\DOC\\NEW.TXT", "/DOC/NEW.TXT", false},
        {"C:\\NOPE\\X.TXT", nullptr, false},
        {"C:\\NOPE\\..\\TOP.TXT", nullptr, false},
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
    } cases[] = {
        {"C:\\SRC\\*.*", {"C:\\SRC\\B.C", "C:\\SRC\\a.c"}},  // no folder, sorted by bytes
        {"c:\\src\\*.c", {"c:\\src\\B.C", "c:\\src\\a.c"}},
        {"C:\\SRC\\A.*", {"C:\\SRC\\a.c"}},
        {"C:\\*.*", {"C:\\top.txt"}},  // the emoji name has no CP932 form
        {"*.TXT", {"top.txt"}},
        {"D:*.*", {"D:Readme", "D:memo.txt"}},
        {"C:\\\x95\x5c\\*.*", {"C:\\\x95\x5c\\x.txt"}},
        {"C:\\NOPE\\*.*", {}},
        {"E:\\*.*", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(list_dos_files(drives_, c.pattern), c.names) << c.pattern;
}

TEST_F(DosPathsTest, OpenAnswersZeroOnlyForAnExistingFile) {
    const struct {
        const char* dos;
        int16_t answer;
    } cases[] = {
        {"C:\\DOC\\MEMO.TXT", 0},
        {"C:\\DOC\\NEW.TXT", 1},
        {"C:\\DOC", 1},
        {"E:\\X", 1},
    };
    for (const auto& c : cases) {
        std::string local;
        EXPECT_EQ(default_open_answer(drives_, c.dos, &local), c.answer) << c.dos;
    }
}

}  // namespace
