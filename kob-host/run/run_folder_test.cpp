#include "kob-host/run/run_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gtest/gtest.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder that is also $TMPDIR, so that the run folders made in a
// test can be seen, and seen gone.
class RunFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kob_rf_XXXXXX";
        root_ = mkdtemp(tmpl);
        const char* old = getenv("TMPDIR");
        if (old != nullptr) old_tmpdir_ = old;
        tmp_ = root_ + "/t";
        fs::create_directory(tmp_);
        setenv("TMPDIR", tmp_.c_str(), 1);
        program_ = root_ + "/kob.exe";
        write(program_, "#!/bin/sh\n");
    }
    void TearDown() override {
        if (old_tmpdir_) {
            setenv("TMPDIR", old_tmpdir_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        fs::remove_all(root_);
    }

    static void write(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& path) {
        std::ostringstream out;
        out << std::ifstream(path, std::ios::binary).rdbuf();
        return out.str();
    }
    bool tmp_is_empty() const { return fs::is_empty(tmp_); }

    std::string root_, tmp_, program_;
    std::optional<std::string> old_tmpdir_;
    std::vector<LeftOutLine> left_out_;
    std::string err_;
};

TEST_F(RunFolderTest, LinksACp932FileSoThatKobSeesItsChanges) {
    std::string definition = root_ + "/mine/kob.def";
    write(definition, "C:\\A.TXT ;\x83\x81\x83\x82\r\n");
    {
        RunFolder folder;
        ASSERT_TRUE(folder.make(program_, definition, "/", &left_out_, &err_)) << err_;
        EXPECT_EQ(fs::path(folder.argument_zero()).parent_path(), fs::path(folder.definition_path()).parent_path());
        EXPECT_EQ(fs::path(folder.argument_zero()).filename(), "kob.exe");
        EXPECT_EQ(fs::path(folder.definition_path()).filename(), "kob.def");
        EXPECT_EQ(fs::read_symlink(folder.argument_zero()), program_);
        EXPECT_EQ(fs::read_symlink(folder.definition_path()), definition);
        write(definition, "C:\\B.TXT\r\n");
        EXPECT_EQ(read(folder.definition_path()), "C:\\B.TXT\r\n");
        EXPECT_EQ(fs::status(fs::path(folder.argument_zero()).parent_path()).permissions(), fs::perms::owner_all);
    }
    EXPECT_TRUE(tmp_is_empty());
    EXPECT_TRUE(left_out_.empty());
}

TEST_F(RunFolderTest, CopiesAUtf8FileAsCp932WithoutTheLinesItCannotWrite) {
    write(root_ + "/kob.def", "C:\\A.TXT ;\xE3\x83\xA1\xE3\x83\xA2\r\nC:\\B.TXT ;\xE2\x98\x83\r\n");
    RunFolder folder;
    ASSERT_TRUE(folder.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
    EXPECT_FALSE(fs::is_symlink(folder.definition_path()));
    EXPECT_EQ(read(folder.definition_path()), "C:\\A.TXT ;\x83\x81\x83\x82\r\n");
    ASSERT_EQ(left_out_.size(), 1u);
    EXPECT_EQ(left_out_[0].Line, 2u);
}

TEST_F(RunFolderTest, KeepsArgumentZeroShortWhateverTheFilesPaths) {
    std::string deep = root_ + "/" + std::string(60, 'a') + "/" + std::string(60, 'b');
    write(deep + "/kob.def", "C:\\A.TXT\r\n");
    fs::rename(program_, deep + "/kob.exe");
    RunFolder folder;
    ASSERT_TRUE(folder.make(deep + "/kob.exe", deep + "/kob.def", "/", &left_out_, &err_)) << err_;
    EXPECT_LT(folder.definition_path().size(), 80u) << folder.definition_path();
    EXPECT_EQ(read(folder.definition_path()), "C:\\A.TXT\r\n");
}

TEST_F(RunFolderTest, NamesTheFaultAndLeavesNothingBehind) {
    fs::create_directory(root_ + "/folder.def");
    fs::copy_file(program_, root_ + "/kob");
    const struct {
        std::string program;
        std::string definition;
        std::string err;
    } cases[] = {
        {program_, "none.def", "--definition none.def: " + root_ + "/none.def: No such file or directory"},
        {program_, "folder.def", "--definition folder.def: " + root_ + "/folder.def: is a folder, not a definition file"},
        {root_ + "/kob", "none.def", "--definition: the program's name kob has no extension"},
    };
    for (const auto& c : cases) {
        RunFolder folder;
        std::string err;
        EXPECT_FALSE(folder.make(c.program, c.definition, root_, &left_out_, &err)) << c.definition;
        EXPECT_EQ(err.substr(0, c.err.size()), c.err) << c.definition;
    }
    EXPECT_TRUE(tmp_is_empty());
}

}  // namespace
