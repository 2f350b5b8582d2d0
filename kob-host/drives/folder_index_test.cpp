#include "kob-host/drives/folder_index.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
