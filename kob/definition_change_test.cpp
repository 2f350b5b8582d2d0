/*
 * Checks the lock, the path lookup and the adding of an entry on real files in a temporary folder.
 * The fixture's helpers take names relative to that folder. Besides return values and messages,
 * the tests look at what is left in the folder, since a finished or refused change must leave
 * neither its lock file nor its new file there.
 */
#include "kob/definition_change.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gtest/gtest.h"
#include "testing/temp_folder.h"

namespace {

class DefinitionChangeTest : public ::testing::Test {
  protected:
    std::string at(const std::string& name) const { return root_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const { std::ofstream(at(name)) << bytes; }
    std::string read(const std::string& name) const {
        std::ostringstream bytes;
        // A missing file reads as empty text, just like an empty one; exists() tells them apart.
        bytes << std::ifstream(at(name)).rdbuf();
        return bytes.str();
    }
    bool exists(const std::string& name) const {
        // Looks at the name itself without following a link, so a link to nothing counts as
        // existing.
        return std::filesystem::exists(std::filesystem::symlink_status(at(name)));
    }
    mode_t mode(const std::string& name) const {
        struct stat st;
        return stat(at(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    // Has to stay before root_: members are initialized in the order of declaration, and root_ is
    // made from temp_.
    TempFolder temp_{"kob_change"};
    std::string root_ = temp_.path();
};

// Both locks live in one process, so the lock must also shut out a second holder there, which
// POSIX record locks would not. The short wait keeps the reported time at 0 s.
TEST_F(DefinitionChangeTest, ALockIsHeldByOneAtATimeAndGoesWithItsFile) {
    DefinitionLock first, second;
    std::string err;
    ASSERT_TRUE(first.take(at("a.def"), kLockWaitMs, &err)) << err;
    ASSERT_TRUE(exists("a.def.lock"));
    EXPECT_FALSE(second.take(at("a.def"), 100, &err));
    EXPECT_EQ(err, "another kob has held the lock " + at("a.def.lock") + " for 0 s; try again once it is done");
    first.release();
    EXPECT_FALSE(exists("a.def.lock"));
    EXPECT_TRUE(second.take(at("a.def"), 100, &err)) << err;
    // A lock file that a kill left behind is taken, and removed after.
    second.release();
    // The file alone is not the lock: with no holder, it is taken at once.
    write("a.def.lock", "");
    EXPECT_TRUE(first.take(at("a.def"), 100, &err)) << err;
    first.release();
    EXPECT_FALSE(exists("a.def.lock"));
}

// Group and others get read and write on the lock file just where they may write the definition:
// 0664 gives 0660, 0644 gives 0600. The owner has both even for a 0444 definition.
TEST_F(DefinitionChangeTest, ALockFileGivesOnlyThoseWhoMayWriteTheDefinition) {
    const struct {
        mode_t definition;
        mode_t lock;
    } cases[] = {{0644, 0600}, {0444, 0600}, {0664, 0660}, {0606, 0606}, {0666, 0666}};
    for (const auto& c : cases) {
        // After the 0444 case this may fail to open the file, which does not matter: it exists and
        // is empty, and chmod needs only its owner.
        write("a.def", "");
        ASSERT_EQ(chmod(at("a.def").c_str(), c.definition), 0);
        DefinitionLock lock;
        std::string err;
        ASSERT_TRUE(lock.take(at("a.def"), 100, &err)) << err;
        // Read while the lock is held, as release() removes the file.
        EXPECT_EQ(mode("a.def.lock"), c.lock) << std::oct << c.definition;
    }
}

TEST_F(DefinitionChangeTest, ALockFileThatIsNoFileIsRefusedAndNotFollowed) {
    std::filesystem::create_directory(at("dir.def.lock"));
    std::filesystem::create_symlink(at("elsewhere"), at("link.def.lock"));
    ASSERT_EQ(mkfifo(at("fifo.def.lock").c_str(), 0600), 0);
    const struct {
        const char* definition;
        const char* err;
    } cases[] = {
        {"dir.def", "dir.def.lock: Is a directory"},
        {"link.def", "link.def.lock: Too many levels of symbolic links"},
        {"fifo.def", "fifo.def.lock: not a regular file"},
    };
    for (const auto& c : cases) {
        DefinitionLock lock;
        std::string err;
        EXPECT_FALSE(lock.take(at(c.definition), 100, &err)) << c.definition;
        EXPECT_TRUE(err.starts_with("cannot lock ") && err.ends_with(c.err)) << err;
    }
    // Opening the lock file through the link would have made this file.
    EXPECT_FALSE(exists("elsewhere"));
}

TEST_F(DefinitionChangeTest, TheTargetIsTheFileALinkNamesOrAnAbsolutePathToBe) {
    write("real.def", "");
    std::filesystem::create_symlink("real.def", at("link.def"));
    std::filesystem::create_symlink("gone.def", at("dangling.def"));
    // definition_target() resolves links, so the expected paths must be resolved too, in case the
    // temporary folder is itself reached through one.
    std::string real_root = std::filesystem::canonical(root_);
    std::filesystem::current_path(root_);
    const struct {
        const char* path;
        std::string target;
        std::string err;
    } cases[] = {
        {"link.def", real_root + "/real.def", ""},
        {"new.def", real_root + "/new.def", ""},
        {"./sub/deeper/new.def", real_root + "/sub/deeper/new.def", ""},
        {"dangling.def", "", "dangling.def is a link to gone.def, which does not exist"},
        {"real.def/x", "", "cannot read real.def/x: Not a directory"},
    };
    for (const auto& c : cases) {
        std::string target, err;
        // A case succeeds exactly when it expects no message. "real.def/x" stops at lstat with
        // ENOTDIR, before any folder is made, and target stays empty.
        EXPECT_EQ(definition_target(c.path, &target, &err), c.err.empty()) << c.path;
        EXPECT_EQ(target, c.target) << c.path;
        EXPECT_EQ(err, c.err) << c.path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(at("sub/deeper")));
    // Leaves the temporary folder, so that later tests do not start in one that may be gone.
    std::filesystem::current_path("/");
}

// Only the first left file goes. The others miss one condition each: seven characters after the
// mark instead of six, another definition's name, and a link instead of a regular file.
TEST_F(DefinitionChangeTest, AnAddRemovesTheNewFilesAKillLeftAndLeavesNothingOfItsOwn) {
    write("a.def", "; a\n");
    write(".a.def.kob-add-AbC123", "left by a kill");
    write(".a.def.kob-add-AbC1234", "not of this name");
    write(".b.def.kob-add-AbC123", "another file's");
    std::filesystem::create_symlink(at("a.def"), at(".a.def.kob-add-Link00"));
    std::string err;
    ASSERT_TRUE(add_to_definition(at("a.def"), "C:\\A", "/A", &err)) << err;
    EXPECT_EQ(read("a.def"), "; a\nC:\\A\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) left.push_back(entry.path().filename());
    // Folder order is unspecified, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".a.def.kob-add-AbC1234", ".a.def.kob-add-Link00",
                                              ".b.def.kob-add-AbC123", "a.def"}));
}

// The old text is already copied to the new file when the entry turns out to have no CP932 form.
// put() is then never reached, and NewFile's destructor removes the copy.
TEST_F(DefinitionChangeTest, AnEntryWithNoFormInTheFilesEncodingLeavesTheFileAsItWas) {
    // ☃ has no CP932 form; the file is CP932 (メモ is 83 81 83 82).
    write("a.def", "; \x83\x81\x83\x82\r\n");
    std::string err;
    EXPECT_FALSE(add_to_definition(at("a.def"), "C:\\A ;☃", "/A", &err));
    EXPECT_EQ(err, "cannot add /A: the entry has a character CP932 cannot write");
    EXPECT_EQ(read("a.def"), "; \x83\x81\x83\x82\r\n");
    // One name left means that the lock file and the new file are both gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1);
}

}  // namespace
