#include "kob-host/drives/folder_index.h"

#include <stdio.h>
#include <stdlib.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "gtest/gtest.h"
#include "testing/temp_folder.h"

namespace {

class FolderIndexTest : public ::testing::Test {
  protected:

    void touch(const std::string& name) { std::ofstream(root_ + "/" + name) << "x"; }
    void rename_file(const std::string& from, const std::string& to) {
        ASSERT_EQ(rename((root_ + "/" + from).c_str(), (root_ + "/" + to).c_str()), 0);
    }

    TempFolder temp_{"kob_index"};
    std::string root_ = temp_.path();
};

TEST_F(FolderIndexTest, FindsTheFirstNameThatDiffersOnlyInCase) {
    for (const char* name : {"aB", "Ab", "memo.txt", "\xe8\xa1\xa8.TXT"}) touch(name);
    const struct {
        const char* wanted;
        const char* found;
    } cases[] = {
        {"AB", "Ab"},  // of "Ab" and "aB", the first in byte order
        {"MEMO.TXT", "memo.txt"},
        {"\xe8\xa1\xa8.txt", "\xe8\xa1\xa8.TXT"},
        {"MEMO.TX", ""},
        {"NONE", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(folder_find_ignoring_case(root_, c.wanted), c.found) << c.wanted;
    EXPECT_EQ(folder_find_ignoring_case(root_ + "/missing", "X"), "");
}

// The names are kept between lookups; whatever happens to the folder in the
// meantime, even within one tick of its modification time, a lookup answers
// from the folder as it is now.
TEST_F(FolderIndexTest, AnswersFromTheFolderAsItIsNow) {
    touch("memo.txt");
    EXPECT_EQ(folder_find_ignoring_case(root_, "MEMO.TXT"), "memo.txt");
    rename_file("memo.txt", "Memo.Txt");
    EXPECT_EQ(folder_find_ignoring_case(root_, "MEMO.TXT"), "Memo.Txt");
    touch("new.txt");
    EXPECT_EQ(folder_find_ignoring_case(root_, "NEW.TXT"), "new.txt");
    std::filesystem::remove(root_ + "/new.txt");
    EXPECT_EQ(folder_find_ignoring_case(root_, "NEW.TXT"), "");
    // The folder replaced by another of the same path.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directory(root_);
    touch("OTHER");
    EXPECT_EQ(folder_find_ignoring_case(root_, "MEMO.TXT"), "");
    EXPECT_EQ(folder_find_ignoring_case(root_, "other"), "OTHER");
}

// A name of a few letters is found by trying its spellings: the same answer
// as from the folder's names, kept until the folder changes.
TEST_F(FolderIndexTest, TriesTheSpellingsOfAShortName) {
    touch("src");
    touch("Src");
    EXPECT_EQ(folder_find_ignoring_case(root_, "SRC"), "Src");  // "Src" sorts before "src"
    std::filesystem::remove(root_ + "/Src");
    EXPECT_EQ(folder_find_ignoring_case(root_, "SRC"), "src");
    rename_file("src", "sRc");
    EXPECT_EQ(folder_find_ignoring_case(root_, "SRC"), "sRc");
    EXPECT_EQ(folder_find_ignoring_case(root_, "LOG"), "");
    touch("Log");
    EXPECT_EQ(folder_find_ignoring_case(root_, "LOG"), "Log");
}

// A folder gives each name's type; where it gives none (DT_UNKNOWN) or a
// link, the entry is looked at on disk.
TEST_F(FolderIndexTest, TellsRegularFilesByTheirTypeOrOnDisk) {
    touch("file");
    std::filesystem::create_directory(root_ + "/folder");
    std::filesystem::create_symlink("file", root_ + "/to_file");
    std::filesystem::create_symlink("folder", root_ + "/to_folder");
    std::filesystem::create_symlink("gone", root_ + "/dangling");
    const struct {
        const char* name;
        unsigned char type;
        bool regular;
    } cases[] = {
        {"file", DT_REG, true},        {"file", DT_UNKNOWN, true},     {"folder", DT_DIR, false},
        {"folder", DT_UNKNOWN, false}, {"to_file", DT_LNK, true},      {"to_folder", DT_LNK, false},
        {"dangling", DT_LNK, false},   {"to_file", DT_UNKNOWN, true},  {"gone", DT_UNKNOWN, false},
        // The folder's word is taken as it stands: no stat for a typed entry.
        {"gone", DT_REG, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folder_entry_is_regular(root_, FolderEntry{.Name = c.name, .Type = c.type}), c.regular)
            << c.name << " " << int(c.type);
    }
    std::vector<std::string> names;
    for (const FolderEntry& e : folder_entries(root_)) names.push_back(e.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"dangling", "file", "folder", "to_file", "to_folder"}));
    EXPECT_EQ(names, folder_names(root_));
}

// Many short names looked up in one folder: once their spellings have cost
// about a reading of the folder, its names answer them, and still as the
// folder is now, whatever changes between two lookups.
TEST_F(FolderIndexTest, ShortNamesFromAReadFolderFollowItsChanges) {
    constexpr int kFiles = 100;  // enough tries for the folder to be read
    char name[16];
    for (int i = 0; i < kFiles; ++i) {
        snprintf(name, sizeof name, "f%03d", i);
        touch(name);
    }
    for (int i = 0; i < kFiles; ++i) {
        snprintf(name, sizeof name, "F%03d", i);
        std::string found = folder_find_ignoring_case(root_, name);
        found[0] = 'F';
        EXPECT_EQ(found, name);
    }
    const struct {
        const char* what;
        std::function<void()> change;
        const char* wanted;
        const char* found;
    } steps[] = {
        {"kept", [] {}, "F007", "f007"},
        {"renamed", [&] { rename_file("f007", "F007x"); }, "F007", ""},
        {"renamed back in another case", [&] { rename_file("F007x", "f00G"); }, "F00g", "f00G"},
        {"a new name", [&] { touch("New1"); }, "NEW1", "New1"},
        {"removed", [&] { std::filesystem::remove(root_ + "/New1"); }, "NEW1", ""},
        {"a long name", [&] { touch("Memo.Txt"); }, "MEMO.TXT", "Memo.Txt"},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(folder_find_ignoring_case(root_, step.wanted), step.found) << step.what;
    }
}

}  // namespace
