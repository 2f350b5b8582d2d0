/*
 * Runs make_drive_map on real folders in a scratch tree, since it resolves each mapping on disk.
 * Successful maps are checked for folders, current drive and drive count, and refused ones for the
 * text of their message. Drives are numbered from 0 = A, so C: is Folders[2].
 */
#include "kob-host/drives/drive_map.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "gtest/gtest.h"
#include "testing/temp_folder.h"

namespace {

// A scratch tree: ROOT/a, ROOT/a/b and the file ROOT/file.
class DriveMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mkdir((root_ + "/a").c_str(), 0755);
        mkdir((root_ + "/a/b").c_str(), 0755);
        std::ofstream(root_ + "/file") << "x\n";
    }

    bool map(const DriveOptions& options, DriveMap* out, std::string* err, const std::string& cwd) {
        return make_drive_map(options, cwd, out, err);
    }

    // Must stay declared before root_, whose initializer reads its path.
    TempFolder temp_{"kob_map"};
    std::string root_ = temp_.path();
};

TEST_F(DriveMapTest, DefaultsFollowTheMappedFolders) {
    DriveMap m;
    std::string err;
    // With no mappings C: becomes "/", which holds any absolute working folder; the count is the
    // highest mapped index plus one, 2 + 1 = 3.
    ASSERT_TRUE(map({}, &m, &err, root_));
    EXPECT_EQ(m.Folders[2], "/");
    EXPECT_EQ(m.Current, 2);
    EXPECT_EQ(m.Count, 3);

    const std::string a = "D=" + root_ + "/a", b = "F=" + root_ + "/a/b";
    const std::string e = "E=" + root_ + "/a", r = "C=" + root_;
    // The working folder is only compared as text, so it need not exist. In the last case B: is
    // current though unmapped, and F: (5) lies beyond the count of 3: only the current drive is
    // checked against the count.
    const struct {
        DriveOptions options;
        std::string cwd;
        uint8_t current;
        uint16_t count;
    } cases[] = {
        {{.Mappings = {a, b}}, root_ + "/a/b/c", 5, 6},  // the deepest folder holding the working folder
        {{.Mappings = {a, e}}, root_ + "/a", 3, 5},      // a tie goes to the lowest letter
        {{.Mappings = {a, b}}, "/elsewhere", 3, 6},      // else the lowest mapped
        {{.Mappings = {r, a}}, root_ + "/ab", 2, 4},     // "a" does not hold "ab"
        {{.Mappings = {a, b}, .Current = 'B', .Count = 3}, root_, 1, 3},
    };
    // m can be reused because make_drive_map clears it first; otherwise D: would count as mapped
    // twice in the second case.
    for (const auto& c : cases) {
        ASSERT_TRUE(map(c.options, &m, &err, c.cwd)) << err;
        EXPECT_EQ(m.Current, c.current) << c.cwd;
        EXPECT_EQ(m.Count, c.count) << c.cwd;
    }
}

TEST_F(DriveMapTest, ALeadingTildeIsTheHomeFolder) {
    const char* saved = getenv("HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved_home = saved != nullptr ? saved : "";
    setenv("HOME", root_.c_str(), 1);
    mkdir((root_ + "/a/~").c_str(), 0755);  // a ~ past the start is a name
    DriveMap m;
    std::string err;
    ASSERT_TRUE(map({.Mappings = {"C=~", "D=~/a/b", "E=" + root_ + "/a/~"}}, &m, &err, "/")) << err;
    // The map keeps realpath's result, so the expected path is resolved too, in case the scratch
    // path contains links.
    EXPECT_EQ(m.Folders[2], std::filesystem::canonical(root_).string());
    EXPECT_EQ(m.Folders[3], std::filesystem::canonical(root_ + "/a/b").string());
    EXPECT_EQ(m.Folders[4], std::filesystem::canonical(root_ + "/a/~").string());
    mkdir((root_ + "/~x").c_str(), 0755);
    // The text stays "~x", which realpath looks up from the process's working directory, not in
    // HOME or the root_ passed here.
    EXPECT_FALSE(map({.Mappings = {"C=~x"}}, &m, &err, root_));  // ~user is not the home folder
    EXPECT_NE(err.find("~x does not exist"), std::string::npos) << err;
    unsetenv("HOME");
    EXPECT_FALSE(map({.Mappings = {"C=~/a"}}, &m, &err, root_));
    EXPECT_NE(err.find("HOME is not set"), std::string::npos) << err;
    if (saved != nullptr) setenv("HOME", saved_home.c_str(), 1);
}

// The mappings are checked before the current drive. "c=/" clashes with "C=" because letters are
// upper-cased. A count of 2 allows only A: and B:, so the defaulted current drive C: (2) is
// refused, while D: (3) exceeds the derived count of 3.
TEST_F(DriveMapTest, RefusesWhatCannotBeMapped) {
    const struct {
        DriveOptions options;
        const char* err;
    } cases[] = {
        {{.Mappings = {"C=" + root_ + "/none"}}, "/none does not exist"},
        {{.Mappings = {"C=" + root_ + "/file"}}, "/file is not a folder"},
        {{.Mappings = {"C=" + root_ + "/file/x"}}, "/file/x: Not a directory"},
        {{.Mappings = {"C=" + root_, "c=/"}}, "mapped twice"},
        {{.Mappings = {"C=" + root_}, .Count = 2}, "--current C: past the 2 drives"},
        {{.Mappings = {"C=" + root_}, .Current = 'D'}, "--current D: past the last mapped drive, C:"},
    };
    for (const auto& c : cases) {
        DriveMap m;
        std::string err;
        EXPECT_FALSE(map(c.options, &m, &err, root_)) << c.err;
        // Only part of the message is compared, as the full text can include the scratch path.
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
}

}  // namespace
