/*
 * Runs RunFolder::make on real files, pipes and links, and checks both what KOB would read at
 * definition_path() and what stays on disk afterwards. The fixture points $TMPDIR at a scratch
 * folder. A test makes the RunFolder, reads the definition through it and looks at the lines left
 * out. Where a test ends the RunFolder in an inner scope, its destructor has run by the time the
 * scratch folder is checked for emptiness.
 */
#include "kob-host/run/run_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gtest/gtest.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder that is also $TMPDIR, so that the run folders made in a
// test can be seen, and seen gone.
class RunFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = getenv("TMPDIR");
        if (old != nullptr) old_tmpdir_ = old;
        const char* runtime = getenv("XDG_RUNTIME_DIR");
        if (runtime != nullptr) old_runtime_ = runtime;
        // Must go, since temporary_folder() tries it before $TMPDIR and the run folders would land
        // outside tmp_.
        unsetenv("XDG_RUNTIME_DIR");
        // The name is one letter because temporary_folder() passes over a $TMPDIR longer than 32
        // bytes and would go on to /tmp.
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
        if (old_runtime_) setenv("XDG_RUNTIME_DIR", old_runtime_->c_str(), 1);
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

    // Declared before root_, whose initializer reads it: members are initialized in the order of
    // declaration.
    TempFolder temp_{"kob_rf"};
    std::string root_ = temp_.path();
    std::string tmp_, program_;
    // An optional keeps a variable that was unset apart from one set to an empty string.
    std::optional<std::string> old_tmpdir_, old_runtime_;
    std::vector<LeftOutLine> left_out_;
    std::string err_;
};

TEST_F(RunFolderTest, LinksACp932FileSoThatKobSeesItsChanges) {
    std::string definition = root_ + "/mine/kob.def";
    // The bytes after ';' cannot be UTF-8, as 0x83 never starts a character there, so the file
    // needs no copy and gets a link.
    write(definition, "C:\\A.TXT ;\x83\x81\x83\x82\r\n");
    {
        RunFolder folder;
        ASSERT_TRUE(folder.make(program_, definition, "/", &left_out_, &err_)) << err_;
        EXPECT_EQ(fs::path(folder.argument_zero()).parent_path(), fs::path(folder.definition_path()).parent_path());
        EXPECT_EQ(fs::path(folder.argument_zero()).filename(), "kob.exe");
        EXPECT_EQ(fs::path(folder.definition_path()).filename(), "kob.def");
        EXPECT_EQ(fs::read_symlink(folder.argument_zero()), program_);
        EXPECT_EQ(fs::read_symlink(folder.definition_path()), definition);
        // Written after make(), so the new bytes can show at definition_path() only through a
        // link.
        write(definition, "C:\\B.TXT\r\n");
        EXPECT_EQ(read(folder.definition_path()), "C:\\B.TXT\r\n");
        EXPECT_EQ(fs::status(fs::path(folder.argument_zero()).parent_path()).permissions(), fs::perms::owner_all);
    }
    EXPECT_TRUE(tmp_is_empty());
    EXPECT_TRUE(left_out_.empty());
}

TEST_F(RunFolderTest, CopiesAUtf8FileAsCp932WithoutTheLinesItCannotWrite) {
    // The first line's two characters turn from three bytes each into two. The second line holds
    // U+2603, which CP932 has no code for, so the whole line goes.
    write(root_ + "/kob.def", "C:\\A.TXT ;\xE3\x83\xA1\xE3\x83\xA2\r\nC:\\B\xE2\x98\x83.TXT ;b\r\n");
    RunFolder folder;
    ASSERT_TRUE(folder.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
    EXPECT_FALSE(fs::is_symlink(folder.definition_path()));
    EXPECT_EQ(read(folder.definition_path()), "C:\\A.TXT ;\x83\x81\x83\x82\r\n");
    ASSERT_EQ(left_out_.size(), 1u);
    EXPECT_EQ(left_out_[0].Line, 2u);
}

TEST_F(RunFolderTest, KeepsArgumentZeroShortWhateverTheFilesPaths) {
    // Two names of 60 letters put both files' own paths past the 79 bytes KOB takes.
    std::string deep = root_ + "/" + std::string(60, 'a') + "/" + std::string(60, 'b');
    write(deep + "/kob.def", "C:\\A.TXT\r\n");
    fs::rename(program_, deep + "/kob.exe");
    RunFolder folder;
    ASSERT_TRUE(folder.make(deep + "/kob.exe", deep + "/kob.def", "/", &left_out_, &err_)) << err_;
    // The parts add up to at most 32 bytes of temporary folder, 5 of "/kob-", the pid, 7 of
    // "-XXXXXX" and 8 of "/kob.def": 59 with a pid of seven digits.
    EXPECT_LT(folder.definition_path().size(), 80u) << folder.definition_path();
    EXPECT_EQ(read(folder.definition_path()), "C:\\A.TXT\r\n");
}

TEST_F(RunFolderTest, NamesTheFaultAndLeavesNothingBehind) {
    fs::create_directory(root_ + "/folder.def");
    // A program name without a dot fails before any folder is made. The other cases fail once the
    // folder and the program's link exist, so there the destructor has something to remove.
    fs::copy_file(program_, root_ + "/kob");
    ASSERT_EQ(mkfifo((root_ + "/fifo.def").c_str(), 0600), 0);
    // open() follows the link, so fstat reports the device and not the link.
    fs::create_symlink("/dev/zero", root_ + "/zero.def");
    const struct {
        std::string program;
        std::string definition;
        std::string err;
    } cases[] = {
        {program_, "none.def", "--definition none.def: " + root_ + "/none.def: No such file or directory"},
        {program_, "folder.def", "--definition folder.def: " + root_ + "/folder.def: is a folder, not a definition file"},
        {root_ + "/kob", "none.def", "--definition: the program's name kob has no extension"},
        // Refused at once: no writer can hold the open, no device is read.
        {program_, "fifo.def", "--definition fifo.def: " + root_ + "/fifo.def: is a FIFO, not a regular file"},
        {program_, "zero.def", "--definition zero.def: " + root_ + "/zero.def: is a character device, not a regular"},
    };
    for (const auto& c : cases) {
        RunFolder folder;
        std::string err;
        EXPECT_FALSE(folder.make(c.program, c.definition, root_, &left_out_, &err)) << c.definition;
        // Compares only as much of the message as the case spells out, so a case may stop partway
        // through a sentence.
        EXPECT_EQ(err.substr(0, c.err.size()), c.err) << c.definition;
    }
    EXPECT_TRUE(tmp_is_empty());
}

TEST_F(RunFolderTest, KeepsWhatAPipeBringsAndGivesItToKobAsAFile) {
    const struct {
        std::string bytes;
        std::string copy;
    } cases[] = {
        {"C:\\A.TXT ;memo\n", "C:\\A.TXT ;memo\n"},
        {"C:\\A.TXT ;\xE3\x83\xA1\xE3\x83\xA2\n", "C:\\A.TXT ;\x83\x81\x83\x82\n"},
    };
    for (const auto& c : cases) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(::write(ends[1], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        // The reader sees the end of the pipe only when no writer is left; with this end open,
        // keep_piped would wait for ever.
        close(ends[1]);
        {
            RunFolder folder;
            // make() opens the pipe anew through this path, and its /proc link reads "pipe:[...]",
            // which is how is_unnamed_pipe tells it from a named FIFO.
            std::string source = "/dev/fd/" + std::to_string(ends[0]);
            ASSERT_TRUE(folder.make(program_, source, "/", &left_out_, &err_)) << err_;
            EXPECT_EQ(read(folder.definition_path()), c.copy) << c.bytes;
            // Read once: what KOB reads is kept, the pipe is drained.
            EXPECT_EQ(read(folder.definition_path()), c.copy) << c.bytes;
        }
        close(ends[0]);
        EXPECT_TRUE(tmp_is_empty());
    }
}

TEST_F(RunFolderTest, StreamsALargeUtf8FileAndLeavesOutALineWithoutEnd) {
    std::string line = "C:\\DOC\\MEMO.TXT ;\xE3\x83\xA1\xE3\x83\xA2\n";
    std::string bytes;
    // At 24 bytes a line this is 2,400,000 bytes, more than two reads of 1 MiB. The first read
    // ends inside a line, so read_lines must carry the rest over to the next.
    for (int i = 0; i < 100000; ++i) bytes += line;
    bytes += std::string(kMaxDefinitionLine + 1, 'x') + "\nC:\\LAST.TXT\n";
    write(root_ + "/kob.def", bytes);
    RunFolder folder;
    ASSERT_TRUE(folder.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
    std::string copy = read(folder.definition_path());
    // Each line shrinks by 2 bytes, from 24 to 22, and the last line adds 12: 2,200,012 in all.
    // The overlong line adds nothing.
    EXPECT_EQ(copy.size(), 100000 * (line.size() - 2) + sizeof "C:\\LAST.TXT\n" - 1);
    EXPECT_TRUE(copy.ends_with("\nC:\\LAST.TXT\n"));
    ASSERT_EQ(left_out_.size(), 1u);
    // The line after the overlong one is still copied, so skipping stops at the next '\n'.
    EXPECT_EQ(left_out_[0].Line, 100001u);
    EXPECT_EQ(left_out_[0].Why, LeftOutWhy::TooLong);
}

TEST_F(RunFolderTest, CopiesACp932FileWithBadLinesWithoutThem) {
    // 0xFF is no CP932 character, so the third line fails in that reading too, and place_regular
    // makes a CP932 copy instead of a link.
    write(root_ + "/kob.def", "C:\\A.TXT ;\x83\x81\nC:\\B.TXT ;\x83\x82\nC:\\C.TXT ;\xFF\n");
    RunFolder folder;
    ASSERT_TRUE(folder.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
    EXPECT_FALSE(fs::is_symlink(folder.definition_path()));
    EXPECT_EQ(read(folder.definition_path()), "C:\\A.TXT ;\x83\x81\nC:\\B.TXT ;\x83\x82\n");
    // Just one entry: what the first pass, as UTF-8, left out is dropped together with its copy.
    ASSERT_EQ(left_out_.size(), 1u);
    EXPECT_EQ(left_out_[0].Why, LeftOutWhy::NotCp932);
}

TEST_F(RunFolderTest, GoesUnderTheRuntimeFolderAndRemovesTheFoldersOfRunsThatAreGone) {
    std::string runtime = root_ + "/run";
    fs::create_directory(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    // Until it is waited for, an ended child still holds its pid and kill(pid, 0) succeeds, so its
    // folder would not count as stale.
    waitpid(gone, nullptr, 0);
    std::string stale = runtime + "/kob-" + std::to_string(gone) + "-abcdef";
    std::string alive = runtime + "/kob-1-abcdef";  // init never ends
    // No digits follow the prefix, so folder_owner gives 0 and the folder is passed over.
    std::string other = runtime + "/kob-notes";
    // Each folder gets a file, since rmdir takes only an empty folder and the stale one must be
    // cleared first.
    for (const std::string& f : {stale, alive, other}) write(f + "/kob.def", "C:\\A.TXT\n");
    write(root_ + "/kob.def", "C:\\A.TXT\n");
    {
        RunFolder folder;
        ASSERT_TRUE(folder.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
        EXPECT_EQ(fs::path(folder.argument_zero()).parent_path().parent_path(), runtime);
        EXPECT_TRUE(fs::path(folder.argument_zero()).parent_path().filename().string().starts_with(
            "kob-" + std::to_string(getpid()) + "-"));
    }
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(tmp_is_empty());
}

TEST_F(RunFolderTest, JudgesAgainWhenLinesTakenAsUtf8MightHaveDecided) {
    // Over a megabyte of lines valid in both readings, taken whole as
    // UTF-8, then lines valid only as CP932: the file reads as CP932.
    std::string both = "C:\\A.TXT ;\xE3\x83\xA1\xE3\x83\xA2\n";
    std::string bytes;
    while (bytes.size() < 1200 * 1024) bytes += both;
    // These lines come after the first 1 MiB read, which held only lines that pass as UTF-8. The
    // judge is then not certain, and place_regular reads the file again from the start.
    bytes += "C:\\B.TXT ;\x83\x81\x83\x82\nC:\\C.TXT ;\x82\xA0\n";
    write(root_ + "/kob.def", bytes);
    RunFolder folder;
    ASSERT_TRUE(folder.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
    EXPECT_TRUE(fs::is_symlink(folder.definition_path()));
    // The first pass could not take the last two lines as UTF-8, but its list is discarded once
    // the file is judged CP932.
    EXPECT_TRUE(left_out_.empty());
}

}  // namespace
