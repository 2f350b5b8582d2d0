/*
 * Runs RunFolder against real files, pipes, links and locks in a scratch folder, and checks what
 * KOB would read, which lines are reported left out and what stays on disk. The fixture points
 * TMPDIR at a folder of the test's own, so make() puts the run folder there and finding it empty
 * afterwards shows the removal. Tests that check this let the RunFolder go out of scope first,
 * since its destructor does the removing. Two helpers outside the fixture tell which parent folder
 * a run picks and lay out the folder of a killed run.
 */
#include "kob-host/run/run_folder.h"

#include <stdlib.h>
#include <fcntl.h>
#include <sys/file.h>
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
        // Copied at once, since a later setenv() may overwrite or free what getenv() points to.
        if (old != nullptr) old_tmpdir_ = old;
        const char* runtime = getenv("XDG_RUNTIME_DIR");
        if (runtime != nullptr) old_runtime_ = runtime;
        // This variable is tried before TMPDIR: left set to a private folder, it would take the
        // run folders, and tmp_is_empty() would hold without proving anything.
        unsetenv("XDG_RUNTIME_DIR");
        // The name is one letter because a TMPDIR longer than 32 bytes (kMaxParentFolder) is
        // passed over for /tmp.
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

    // Truncates and rewrites a file that exists, keeping it the same file, so a link to it shows
    // the new bytes. Missing parent folders are made first.
    static void write(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Gives "" for a missing file as well as for an empty one.
    static std::string read(const std::string& path) {
        std::ostringstream out;
        out << std::ifstream(path, std::ios::binary).rdbuf();
        return out.str();
    }
    bool tmp_is_empty() const { return fs::is_empty(tmp_); }

    // Must stay ahead of root_, which is initialised from it: members are built in the order they
    // are declared.
    TempFolder temp_{"kob_rf"};
    std::string root_ = temp_.path();
    std::string tmp_, program_;
    // No value means that the variable was not set, which TearDown() must tell from one set to an
    // empty string.
    std::optional<std::string> old_tmpdir_, old_runtime_;
    std::vector<LeftOutLine> left_out_;
    std::string err_;
};

TEST_F(RunFolderTest, LinksACp932FileSoThatKobSeesItsChanges) {
    std::string definition = root_ + "/mine/kob.def";
    // 0x83 cannot start a UTF-8 character, while 83 81 and 83 82 are good CP932 pairs, so
    // place_regular() links the file instead of copying it.
    write(definition, "C:\\A.TXT ;\x83\x81\x83\x82\r\n");
    {
        RunFolder folder;
        ASSERT_TRUE(folder.make(program_, definition, "/", &left_out_, &err_)) << err_;
        EXPECT_EQ(fs::path(folder.argument_zero()).parent_path(), fs::path(folder.definition_path()).parent_path());
        EXPECT_EQ(fs::path(folder.argument_zero()).filename(), "kob.exe");
        EXPECT_EQ(fs::path(folder.definition_path()).filename(), "kob.def");
        EXPECT_EQ(fs::read_symlink(folder.argument_zero()), program_);
        EXPECT_EQ(fs::read_symlink(folder.definition_path()), definition);
        // There is no refresh() between the write and the read: the link alone has to show the
        // change.
        write(definition, "C:\\B.TXT\r\n");
        EXPECT_EQ(read(folder.definition_path()), "C:\\B.TXT\r\n");
        EXPECT_EQ(fs::status(fs::path(folder.argument_zero()).parent_path()).permissions(), fs::perms::owner_all);
    }
    EXPECT_TRUE(tmp_is_empty());
    EXPECT_TRUE(left_out_.empty());
}

TEST_F(RunFolderTest, CopiesAUtf8FileAsCp932WithoutTheLinesItCannotWrite) {
    // E2 98 83 is U+2603, which CP932 has no character for, so the whole second line is left out.
    // In the first line the two three-byte characters become two-byte ones.
    write(root_ + "/kob.def", "C:\\A.TXT ;\xE3\x83\xA1\xE3\x83\xA2\r\nC:\\B\xE2\x98\x83.TXT ;b\r\n");
    RunFolder folder;
    ASSERT_TRUE(folder.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
    EXPECT_FALSE(fs::is_symlink(folder.definition_path()));
    EXPECT_EQ(read(folder.definition_path()), "C:\\A.TXT ;\x83\x81\x83\x82\r\n");
    ASSERT_EQ(left_out_.size(), 1u);
    EXPECT_EQ(left_out_[0].Line, 2u);
}

TEST_F(RunFolderTest, KeepsArgumentZeroShortWhateverTheFilesPaths) {
    // The two long names alone make over 120 bytes, well past the 79 that KOB takes.
    std::string deep = root_ + "/" + std::string(60, 'a') + "/" + std::string(60, 'b');
    write(deep + "/kob.def", "C:\\A.TXT\r\n");
    fs::rename(program_, deep + "/kob.exe");
    RunFolder folder;
    ASSERT_TRUE(folder.make(deep + "/kob.exe", deep + "/kob.def", "/", &left_out_, &err_)) << err_;
    // With a parent of 32 bytes, "/kob-", a seven-digit pid and "-XXXXXX" add 19 and "/kob.def" 8,
    // which makes 59.
    EXPECT_LT(folder.definition_path().size(), 80u) << folder.definition_path();
    EXPECT_EQ(read(folder.definition_path()), "C:\\A.TXT\r\n");
}

TEST_F(RunFolderTest, NamesTheFaultAndLeavesNothingBehind) {
    fs::create_directory(root_ + "/folder.def");
    fs::copy_file(program_, root_ + "/kob");
    ASSERT_EQ(mkfifo((root_ + "/fifo.def").c_str(), 0600), 0);
    // open() follows this link and fstat() then sees the device, so it is refused before a read,
    // which would never reach an end.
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
    // Each folder is destroyed at the end of its round, so the check after the loop covers the
    // cases that fail once the run folder is made. The program without an extension fails before
    // that, and its definition is never opened.
    for (const auto& c : cases) {
        RunFolder folder;
        std::string err;
        EXPECT_FALSE(folder.make(c.program, c.definition, root_, &left_out_, &err)) << c.definition;
        // The expected text is only the start of the message: the last three cases stop partway
        // through theirs.
        EXPECT_EQ(err.substr(0, c.err.size()), c.err) << c.definition;
    }
    EXPECT_TRUE(tmp_is_empty());
}

TEST_F(RunFolderTest, KeepsWhatAPipeBringsAndGivesItToKobAsAFile) {
    // Both ways of placing are covered: the ASCII bytes give a link to the kept file, the UTF-8
    // bytes a CP932 copy of it.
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
        // Without this the pipe would never come to its end, and keep_piped() would wait for more
        // for ever.
        close(ends[1]);
        {
            RunFolder folder;
            // Names the pipe as a shell's "<(...)" does, so is_unnamed_pipe() takes it where the
            // named FIFO is refused. The read end must stay open while make() opens this path.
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
    // Each line is 24 bytes, so this is 2.4 million bytes, more than two reads of kReadChunk. As
    // 1048576 is not a multiple of 24, a full first read ends 16 bytes into a line, and
    // read_lines() has to carry that part over to the next.
    for (int i = 0; i < 100000; ++i) bytes += line;
    bytes += std::string(kMaxDefinitionLine + 1, 'x') + "\nC:\\LAST.TXT\n";
    write(root_ + "/kob.def", bytes);
    RunFolder folder;
    ASSERT_TRUE(folder.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
    std::string copy = read(folder.definition_path());
    // Each good line loses 2 bytes, one for each of its two characters, and goes from 24 to 22.
    // With the 12 bytes of the last line the copy is 2200012 bytes.
    EXPECT_EQ(copy.size(), 100000 * (line.size() - 2) + sizeof "C:\\LAST.TXT\n" - 1);
    EXPECT_TRUE(copy.ends_with("\nC:\\LAST.TXT\n"));
    ASSERT_EQ(left_out_.size(), 1u);
    // A line that is too long still takes a number, here the one after the 100000 good lines.
    EXPECT_EQ(left_out_[0].Line, 100001u);
    EXPECT_EQ(left_out_[0].Why, LeftOutWhy::TooLong);
}

TEST_F(RunFolderTest, CopiesACp932FileWithBadLinesWithoutThem) {
    write(root_ + "/kob.def", "C:\\A.TXT ;\x83\x81\nC:\\B.TXT ;\x83\x82\nC:\\C.TXT ;\xFF\n");
    RunFolder folder;
    ASSERT_TRUE(folder.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
    // A CP932 file is linked when all its lines are good; the 0xFF makes judge.not_cp932() more
    // than 0, so place_regular() writes a copy without that line.
    EXPECT_FALSE(fs::is_symlink(folder.definition_path()));
    EXPECT_EQ(read(folder.definition_path()), "C:\\A.TXT ;\x83\x81\nC:\\B.TXT ;\x83\x82\n");
    ASSERT_EQ(left_out_.size(), 1u);
    EXPECT_EQ(left_out_[0].Why, LeftOutWhy::NotCp932);
}

// The folder the run folder of a run made now goes in.
std::string parent_of_run_folder(const std::string& program, const std::string& definition) {
    RunFolder folder;
    std::vector<LeftOutLine> left_out;
    std::string err;
    // The message is returned in place of a path, so that a failed comparison shows why make()
    // failed.
    if (!folder.make(program, definition, "/", &left_out, &err)) return "failed: " + err;
    // Argument zero is the parent, the run folder and the program's name, so two steps up give the
    // parent. The run folder itself is gone once this returns.
    return fs::path(folder.argument_zero()).parent_path().parent_path();
}

TEST_F(RunFolderTest, UsesTheRuntimeFolderOrTmpdirOnlyWhenItIsPrivate) {
    std::string runtime = root_ + "/run";
    write(root_ + "/kob.def", "C:\\A.TXT\n");
    // XDG_RUNTIME_DIR is tried first, then TMPDIR, then /tmp. The sticky bit in the third case
    // does not help, because open_private_folder() looks only at the owner and the write bits. The
    // last case opens both folders to everyone, which leaves /tmp.
    const struct {
        const char* what;
        fs::perms runtime_mode;  // of $XDG_RUNTIME_DIR
        uid_t runtime_owner;
        fs::perms tmpdir_mode;   // of $TMPDIR
        std::string expected;
    } cases[] = {
        {"private", fs::perms::owner_all, geteuid(), fs::perms::owner_all, runtime},
        {"group may write", fs::perms::owner_all | fs::perms::group_write, geteuid(), fs::perms::owner_all, tmp_},
        {"others may write", fs::perms::all | fs::perms::sticky_bit, geteuid(), fs::perms::owner_all, tmp_},
        // As after su without '-': the folder is another user's.
        {"another's", fs::perms::owner_all, geteuid() + 1234, fs::perms::owner_all, tmp_},
        {"neither", fs::perms::all, geteuid(), fs::perms::all, "/tmp"},
    };
    for (const auto& c : cases) {
        fs::create_directory(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // permissions() sets the mode exactly, where a mode given at creation would lose the bits
        // in the umask.
        fs::permissions(runtime, c.runtime_mode);
        fs::permissions(tmp_, c.tmpdir_mode);
        // Only root can give a folder away; others test the mode alone.
        if (c.runtime_owner != geteuid() && (geteuid() != 0 || chown(runtime.c_str(), c.runtime_owner, 0) != 0)) {
            // The runtime folder stays here for the next round, whose create_directory() accepts
            // one that exists and whose permissions() sets its mode again.
            continue;
        }
        EXPECT_EQ(parent_of_run_folder(program_, root_ + "/kob.def"), c.expected) << c.what;
        EXPECT_TRUE(fs::is_empty(runtime)) << c.what;
        fs::remove_all(runtime);
    }
    fs::permissions(tmp_, fs::perms::owner_all);
    EXPECT_TRUE(tmp_is_empty());
}

TEST_F(RunFolderTest, ASwappedFolderSendsNothingElsewhere) {
    // Once the run folder is made, it is moved away and a link to a folder
    // holding files of the same names put in its place: at the end the
    // moved folder is emptied and the files the link reaches stay.
    std::string elsewhere = root_ + "/elsewhere";
    write(elsewhere + "/kob.def", "keep\n");
    write(elsewhere + "/kob.exe", "keep\n");
    write(root_ + "/kob.def", "C:\\A.TXT ;\xE3\x83\xA1\n");
    std::string moved = root_ + "/moved";
    {
        RunFolder folder;
        ASSERT_TRUE(folder.make(program_, root_ + "/kob.def", "/", &left_out_, &err_)) << err_;
        std::string run = fs::path(folder.argument_zero()).parent_path();
        fs::rename(run, moved);
        fs::create_directory_symlink(elsewhere, run);
        // The files are unlinked through the descriptor, which still leads to the moved folder.
        // The folder itself stays, since its old name now names a link; is_empty() would throw if
        // it were gone.
        folder.remove();
        EXPECT_TRUE(fs::is_empty(moved));
        // Takes away the link and not what it leads to. The destructor then calls remove() a
        // second time, with nothing left under the old name.
        fs::remove(run);
    }
    EXPECT_EQ(read(elsewhere + "/kob.def"), "keep\n");
    EXPECT_EQ(read(elsewhere + "/kob.exe"), "keep\n");
    EXPECT_TRUE(tmp_is_empty());
}

// A run folder as a run killed outright leaves it, optionally still held:
// the descriptor that holds its lock, or -1.
int leave_run_folder(const std::string& path, bool held) {
    fs::create_directories(path);
    std::ofstream(path + "/kob.def") << "C:\\A.TXT\n";
    if (!held) return -1;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    // An flock() lock belongs to the open file and not to the process, so the sweep that make()
    // runs in this same process still finds the folder held. The caller ends the lock by closing
    // the descriptor.
    flock(fd, LOCK_EX);
    return fd;
}

TEST_F(RunFolderTest, SweepsOnlyThisUsersFoldersThatNoRunHolds) {
    // A child that has ended and been waited for gives a pid that was real but is no longer in
    // use.
    pid_t gone = fork();
    // _exit() leaves out the exit handlers and stream buffers that the child has copied from the
    // test program.
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    std::string prefix = tmp_ + "/kob-" + std::to_string(gone) + "-";
    // The six characters after the last hyphen stand where mkdtemp's letters go, so the stale,
    // held, planted and theirs folders have names of a run folder's shape.
    std::string stale = prefix + "stale1";
    // A live run whose pid is counted in another namespace: its pid is gone
    // here, its lock is held.
    std::string held = prefix + "held11";
    // Has the prefix but no pid or letters after it, so it is not a run folder's name.
    std::string other = tmp_ + "/kob-notes";
    std::string planted = prefix + "link11";  // a link among the run folders
    std::string target = root_ + "/target";
    std::string theirs = prefix + "theirs";
    leave_run_folder(stale, false);
    int lock = leave_run_folder(held, true);
    leave_run_folder(other, false);
    leave_run_folder(target, false);
    // A sweep that followed this link would empty the target, so both the link and the target's
    // file are checked below.
    fs::create_directory_symlink(target, planted);
    leave_run_folder(theirs, false);
    // Only root can give the folder away. For other users it stays their own and is as stale as
    // the first one, so its survival is checked only when this worked.
    bool given_away = geteuid() == 0 && chown(theirs.c_str(), geteuid() + 1234, 0) == 0;
    write(root_ + "/kob.def", "C:\\A.TXT\n");
    {
        RunFolder folder;
        ASSERT_TRUE(folder.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
        EXPECT_TRUE(fs::path(folder.argument_zero()).parent_path().filename().string().starts_with(
            "kob-" + std::to_string(getpid()) + "-"));
    }
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(held + "/kob.def"));
    EXPECT_TRUE(fs::exists(other + "/kob.def"));
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_TRUE(fs::exists(target + "/kob.def"));
    if (given_away) {
        EXPECT_TRUE(fs::exists(theirs + "/kob.def"));
    }
    close(lock);
}

TEST_F(RunFolderTest, ALiveRunsFolderIsNeverSwept) {
    write(root_ + "/kob.def", "C:\\A.TXT\n");
    RunFolder first;
    ASSERT_TRUE(first.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
    {
        // Both runs share one process and one pid, so it is the lock on the first folder that must
        // keep this make() from sweeping it.
        RunFolder second;
        ASSERT_TRUE(second.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
    }
    EXPECT_EQ(read(first.definition_path()), "C:\\A.TXT\n");
}

TEST_F(RunFolderTest, PlacesTheDefinitionAfreshWhenThePersonsFileChanges) {
    const std::string ascii = "C:\\A.TXT ;a\n";
    const std::string utf8 = "C:\\A.TXT ;\xE3\x83\xA1\n";  // メ
    const std::string cp932 = "C:\\A.TXT ;\x83\x81\n";
    const std::string grown = "C:\\\xE6\x97\xA5\\\xE8\xA1\xA8.txt\n";  // 日\表.txt, as kob --add writes it
    // In the second case 表 becomes 95 5C in CP932. Its second byte is the code of a backslash, and
    // the copy has to hold it unchanged.
    const struct {
        const char* what;
        std::string before, after;  // after: "" removes the file
        bool placed;                // refresh() says it placed or removed
        std::string read;           // what KOB reads then; "" for nothing
    } cases[] = {
        {"unchanged ASCII", ascii, ascii, false, ascii},
        {"ASCII that gains a UTF-8 line", ascii, ascii + grown, true, ascii + "C:\\\x93\xFA\\\x95\x5C.txt\n"},
        {"UTF-8 changed", utf8, utf8 + ascii, true, cp932 + ascii},
        {"UTF-8 that went away", utf8, "", true, ""},
    };
    for (const auto& c : cases) {
        std::string definition = root_ + "/kob.def";
        write(definition, c.before);
        RunFolder folder;
        ASSERT_TRUE(folder.make(program_, definition, "/", &left_out_, &err_)) << err_;
        if (c.after.empty()) {
            fs::remove(definition);
        } else if (c.after != c.before) {
            write(root_ + "/new.def", c.after);  // as an editor saves it: a new file renamed over
            // The new file was made while the old one still existed, so its inode differs, and
            // same_version() sees the change even if size and times were alike.
            fs::rename(root_ + "/new.def", definition);
        }
        std::string err;
        EXPECT_EQ(folder.refresh(&left_out_, &err), c.placed) << c.what;
        // The file that goes away had been copied, not linked, so its absence shows that refresh()
        // removed the copy and not merely that a link leads nowhere.
        EXPECT_EQ(fs::exists(folder.definition_path()) ? read(folder.definition_path()) : "", c.read) << c.what;
        // For the files still there the stat now matches source_stat_. For the one that went away
        // stat() fails again, but gone_ is set, so it is not reported twice.
        EXPECT_FALSE(folder.refresh(&left_out_, &err)) << c.what << ": placed again unchanged";
        fs::remove(definition);
    }
    EXPECT_TRUE(tmp_is_empty());
}

TEST_F(RunFolderTest, NamesTheLinesKobWillLeaveOutInEveryReading) {
    const std::string long_path = "C:\\" + std::string(76, 'L') + ".TXT";  // 83 bytes
    // The length is passed because a string built from the literal alone would end at its NUL.
    const std::string nul = std::string("C:\\N\0UL.TXT\n", 12);
    const std::string nul_after_cr = std::string("C:\\CR.TXT ;x\r\0\n", 15);  // past the line's text: no fault
    const std::string lines = long_path + " ;long\nC:\\A,B.TXT ;comma\n" + nul + "C:\\OK.TXT ;x,y\n" + nul_after_cr;
    // The notes come about in different ways. For ASCII they are picked from the UTF-8 pass by
    // is_left_out_by_kob(), for good CP932 they come from note_what_kob_leaves_out(), and for the
    // two that are copied from copy_lines(). All have to name the same lines.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"ASCII", lines},
        {"CP932", lines + "C:\\\x83\x81.TXT\n"},                 // メ in CP932
        {"UTF-8", lines + "C:\\\xE3\x83\xA1.TXT\n"},            // メ in UTF-8
        {"CP932 with a bad line", lines + "C:\\\x83\x81.TXT\n\xFF\n"},
    };
    for (const auto& c : cases) {
        write(root_ + "/kob.def", c.bytes);
        RunFolder folder;
        std::vector<LeftOutLine> left_out;
        ASSERT_TRUE(folder.make(program_, "kob.def", root_, &left_out, &err_)) << err_;
        std::vector<std::pair<size_t, LeftOutWhy>> named;
        for (const LeftOutLine& l : left_out) {
            // The 0xFF line of the last case is reported too; it is passed over here so that one
            // expected list fits all four.
            if (l.Why != LeftOutWhy::NotCp932) named.emplace_back(l.Line, l.Why);
        }
        EXPECT_EQ(named, (std::vector<std::pair<size_t, LeftOutWhy>>{{1, LeftOutWhy::PathTooLong},
                                                                      {2, LeftOutWhy::CommaInPath},
                                                                      {3, LeftOutWhy::HoldsNul}}))
            << c.what;
        ASSERT_FALSE(left_out.empty()) << c.what;
        EXPECT_EQ(left_out_message("k.def", left_out[0]),
                  "k.def:1: the path is 83 bytes long, past the 79 that KOB takes; KOB leaves the line out")
            << c.what;
    }
}

TEST_F(RunFolderTest, JudgesAgainWhenLinesTakenAsUtf8MightHaveDecided) {
    // Over a megabyte of lines valid in both readings, taken whole as
    // UTF-8, then lines valid only as CP932: the file reads as CP932.
    std::string both = "C:\\A.TXT ;\xE3\x83\xA1\xE3\x83\xA2\n";
    std::string bytes;
    while (bytes.size() < 1200 * 1024) bytes += both;
    // These lines start past 1200 * 1024 bytes, beyond the first kReadChunk of 1048576, so earlier
    // runs have been through utf8_lines() by then. When the judge is not certain, place_regular()
    // reads the whole file again with a new one.
    bytes += "C:\\B.TXT ;\x83\x81\x83\x82\nC:\\C.TXT ;\x82\xA0\n";
    write(root_ + "/kob.def", bytes);
    RunFolder folder;
    ASSERT_TRUE(folder.make(program_, "kob.def", root_, &left_out_, &err_)) << err_;
    EXPECT_TRUE(fs::is_symlink(folder.definition_path()));
    // What the first pass noted while reading as UTF-8 stays in utf8_left_out and must not reach
    // the caller for a file that reads as CP932.
    EXPECT_TRUE(left_out_.empty());
}

}  // namespace
