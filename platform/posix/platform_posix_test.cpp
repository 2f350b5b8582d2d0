// The POSIX platform: the block line reader gives exactly fgets's records,
// formatting reports what does not fit, and far pointers stay in bounds.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/line_search.h"
#include "platform/posix/far_posix.h"
#include "platform/posix/file_names_posix.h"
#include "platform/platform.h"
#include "testing/far_table.h"
#include "testing/platform_hooks.h"
#include "testing/temp_folder.h"

namespace {

// The limit KOB reads definition files with: 255 bytes and the terminator.
constexpr int kLimit = 256;

struct Record {
    std::string Bytes;  // as read, up to the reader's count
    bool Eof;
    bool operator==(const Record&) const = default;
};

std::string temp_file(const std::string& bytes) {
    char name[] = "/tmp/kob-lines-XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size()));
    close(fd);
    return name;
}

// Records as fgets gives them, with feof after each, until feof is set.
std::vector<Record> fgets_records(const std::string& path, int limit) {
    std::vector<Record> out;
    FILE* f = fopen(path.c_str(), "rb");
    while (!feof(f)) {
        std::string buf(limit, '\0');
        long before = ftell(f);
        bool got = fgets(buf.data(), limit, f) != nullptr;
        long after = got ? ftell(f) : before;
        out.push_back({buf.substr(0, after - before), feof(f) != 0});
    }
    fclose(f);
    return out;
}

// The records of an open handle, which is then closed.
std::vector<Record> platform_records_of(int16_t h, int limit = kLimit) {
    std::vector<Record> out;
    while (!platform_file_eof(h)) {
        uint16_t n = 0;
        const char* record = platform_file_next_record(h, static_cast<uint16_t>(limit), &n);
        out.push_back({std::string(record, n), platform_file_eof(h) != 0});
    }
    platform_file_close(h);
    return out;
}

std::vector<Record> platform_records(const std::string& path, int limit) {
    int16_t h = platform_file_open(path.c_str());
    EXPECT_GE(h, 0);
    return platform_records_of(h, limit);
}

TEST(PlatformLines, SameRecordsAsFgets) {
    const std::string big_block(70000, 'a');  // lines across the 64 KB block
    const std::vector<std::string> files = {
        "",
        "\n",
        "one\r\ntwo\r\n",
        "no line end",
        "last\r\nwithout",
        std::string(255, 'x'),
        std::string(255, 'x') + "\n",
        std::string(254, 'x') + "\n",
        std::string(300, 'y') + "\r\n@DispMode Merge",
        std::string(510, 'z'),
        std::string("nul\0inside\r\n", 12) + "next\r\n",
        "\x1a",
        "a\n\n\nb",
        big_block + "\n" + big_block,
        std::string(65535, 'q') + "\nr\n",
        std::string(65536, 's'),       // exactly a block: the end takes a read
        std::string(2 * 65536 + 1, 't'),
    };
    for (const std::string& bytes : files) {
        std::string path = temp_file(bytes);
        for (int limit : {kLimit, 2, 3}) {
            EXPECT_EQ(fgets_records(path, limit), platform_records(path, limit))
                << bytes.substr(0, 40) << " (" << bytes.size() << " bytes), limit " << limit;
        }
        unlink(path.c_str());
    }
}

// A caller that breaks the limit's bound gets records of the longest kind,
// never one past the reader's record buffer: here the long line straddles the
// end of the first block, so it is gathered into that buffer.
TEST(PlatformLines, ALimitPastTheRecordLimitIsHeldToIt) {
    std::string path = temp_file(std::string(65500, 'a') + "\n" + std::string(600, 'b') + "\n");
    EXPECT_EQ(fgets_records(path, kPlatformRecordLimit), platform_records(path, kPlatformRecordLimit + 1000));
    unlink(path.c_str());
}

// The first record of every line of bytes that starts with a byte starts
// takes, as a reader of whole lines would see them.
std::vector<std::string> lines_starting(const std::string& bytes, const PlatformLineStarts& starts) {
    std::vector<std::string> out;
    for (size_t at = 0; at < bytes.size();) {
        size_t lf = bytes.find('\n', at);
        size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
        if (line_starts_take(&starts, bytes[at])) {
            out.push_back(bytes.substr(at, std::min<size_t>(end - at, kLimit - 1)));
        }
        at = end;
    }
    return out;
}

// The same through the reader: a skip to each line, its first record, and
// the rest of the line read past.
std::vector<std::string> skipped_to(const std::string& path, const PlatformLineStarts& starts) {
    std::vector<std::string> out;
    int16_t h = platform_file_open(path.c_str());
    EXPECT_GE(h, 0);
    while (!platform_file_eof(h)) {
        platform_file_skip_to_line(h, &starts);
        uint16_t n = 0;
        const char* record = platform_file_next_record(h, kLimit, &n);
        if (n == 0) break;
        out.emplace_back(record, n);
        while (n == kLimit - 1 && record[n - 1] != '\n') record = platform_file_next_record(h, kLimit, &n);
    }
    platform_file_close(h);
    return out;
}

TEST(PlatformLines, ASkipStopsAtEachLineThatStartsWithAWantedByte) {
    const std::string block(65536, 'a');
    const std::vector<std::string> files = {
        "",
        "@first\r\nsecond\r\n",
        "a@b\r\n@c\r\n x\r\n@",
        "\n\n@\n@@\n",
        std::string(300, 'y') + "@not a line start\r\n@DispMode Merge",
        std::string(300, '@') + "\n@" + std::string(300, 'z'),
        block.substr(1) + "\n@at the block's start\n",  // the LF ends one block
        block + "@in the next block, not a line start\n@",
        block.substr(2) + "\n@across\n" + block + "\n@",
        "no such line\r\n",
    };
    const PlatformLineStarts sets[] = {{.Bytes = {'@', '@', '@'}, .Letters = 0},
                                       {.Bytes = {'@', '@', '@'}, .Letters = 1}};
    for (const std::string& bytes : files) {
        std::string path = temp_file(bytes);
        for (const PlatformLineStarts& starts : sets) {
            EXPECT_EQ(lines_starting(bytes, starts), skipped_to(path, starts))
                << bytes.substr(0, 40) << " (" << bytes.size() << " bytes)" << (starts.Letters ? ", letters" : "");
        }
        unlink(path.c_str());
    }
}

// A file that gives no size (as under /proc) is read to its end all the same.
TEST(PlatformLines, AFileWithoutASizeIsReadWhole) {
    const std::string path = "/proc/version";
    if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << path;
    std::vector<Record> records = platform_records(path, kLimit);
    EXPECT_EQ(fgets_records(path, kLimit), records);
    ASSERT_FALSE(records.empty());
    EXPECT_GT(records[0].Bytes.size(), 1u);
}

TEST(PlatformLines, MissingFileDoesNotOpen) {
    EXPECT_EQ(-1, platform_file_open("/nonexistent/kob.def"));
    EXPECT_EQ(1, platform_file_eof(-1));
    uint16_t n = 1;
    platform_file_next_record(-1, kLimit, &n);
    EXPECT_EQ(0, n);
}

TEST(PlatformLines, OnlyARegularFileOpens) {
    TempFolder temp("kob-kinds");
    const std::string folder = temp.path();
    const std::string fifo = std::string(folder) + "/fifo";
    const std::string link = std::string(folder) + "/link";
    const std::string file = temp_file("C:\\A.TXT\r\n");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    ASSERT_EQ(0, symlink(file.c_str(), link.c_str()));
    // A FIFO without a writer must not make the open wait.
    for (const std::string& path : {folder, fifo, std::string("/dev/zero"),
                                    std::string("/dev/null")}) {
        EXPECT_EQ(-1, platform_file_open(path.c_str())) << path;
    }
    for (const std::string& path : {file, link}) {
        int16_t h = platform_file_open(path.c_str());
        EXPECT_GE(h, 0) << path;
        platform_file_close(h);
    }
    unlink(file.c_str());
}

// Every showing opens the definition file again, and the reader keeps the
// descriptor of the file closed last. Whatever happened to the file between
// two opens, the second reads what the path names now.
TEST(PlatformLines, AFileOpenedAgainReadsWhatThePathNamesNow) {
    TempFolder temp("kob-again");
    const std::string path = temp.path() + "/kob.def";
    const std::string other = temp.path() + "/other.def";
    auto write_file = [](const std::string& to, const char* bytes) {
        FILE* f = fopen(to.c_str(), "wb");
        fputs(bytes, f);
        fclose(f);
    };
    // A change to the file and what a second open then reads: the whole
    // file, or nothing when it no longer opens.
    struct Case {
        const char* What;
        std::function<void()> Change;
        std::optional<std::string> Reads;
    };
    const std::vector<Case> cases = {
        {"unchanged", [] {}, "C:\\A.TXT\r\n"},
        {"rewritten in place, longer", [&] { write_file(path, "C:\\A.TXT\r\nC:\\B.TXT ;new\r\n"); },
         "C:\\A.TXT\r\nC:\\B.TXT ;new\r\n"},
        {"rewritten in place, shorter", [&] { write_file(path, "C:\\Z\n"); }, "C:\\Z\n"},
        {"replaced by a rename",
         [&] {
             write_file(other, "D:\\RENAMED\r\n");
             rename(other.c_str(), path.c_str());
         },
         "D:\\RENAMED\r\n"},
        {"a link turned to another file",
         [&] {
             write_file(other, "E:\\LINKED\r\n");
             unlink(path.c_str());
             symlink(other.c_str(), path.c_str());
         },
         "E:\\LINKED\r\n"},
        {"removed", [&] { unlink(path.c_str()); }, std::nullopt},
        {"replaced by a folder",
         [&] {
             unlink(path.c_str());
             mkdir(path.c_str(), 0700);
         },
         std::nullopt},
        {"replaced by a FIFO",
         [&] {
             unlink(path.c_str());
             mkfifo(path.c_str(), 0600);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        rmdir(path.c_str());
        unlink(path.c_str());
        unlink(other.c_str());
        write_file(path, "C:\\A.TXT\r\n");
        int16_t first = platform_file_open(path.c_str());
        ASSERT_GE(first, 0) << c.What;
        platform_records_of(first);
        c.Change();
        int16_t h = platform_file_open(path.c_str());
        if (!c.Reads) {
            EXPECT_EQ(-1, h) << c.What;
            continue;
        }
        ASSERT_GE(h, 0) << c.What;
        std::string read;
        for (const Record& r : platform_records_of(h)) read += r.Bytes;
        EXPECT_EQ(*c.Reads, read) << c.What;
    }
}

// Opening and closing files by the hundred, one at a time and two at once,
// keeps at most one descriptor open past the close.
TEST(PlatformLines, ClosedFilesLeaveNoDescriptorsBehind) {
    auto open_descriptors = [] {
        int n = 0;
        for (int fd = 0; fd < 1024; ++fd) n += fcntl(fd, F_GETFD) != -1;
        return n;
    };
    const std::string a = temp_file("C:\\A.TXT\r\n");
    const std::string b = temp_file("C:\\B.TXT\r\n");
    int before = open_descriptors();
    for (int i = 0; i < 100; ++i) {
        for (const std::string& path : {a, a, b}) {
            int16_t h = platform_file_open(path.c_str());
            ASSERT_GE(h, 0);
            platform_file_close(h);
        }
        int16_t first = platform_file_open(a.c_str());
        int16_t second = platform_file_open(i % 2 ? a.c_str() : b.c_str());
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
        platform_file_close(first);
        platform_file_close(second);
    }
    EXPECT_LE(open_descriptors(), before + 1);
    unlink(a.c_str());
    unlink(b.c_str());
}

// A program path in a folder of its own, and the definition file beside it.
class PosixFileNamesTest : public testing::Test {
  protected:
    ~PosixFileNamesTest() override {
        remove();
        posix_program_path("kob.exe");
    }

    // Makes the folder `name` (UTF-8) in a fresh temporary folder, with
    // kob.def in it; returns the program's path there.
    std::string make(const std::string& name) {
        temp_.emplace("kob-names");
        root_ = temp_->path();
        folder_ = root_ + "/" + name;
        EXPECT_EQ(0, mkdir(folder_.c_str(), 0700));
        FILE* f = fopen((folder_ + "/kob.def").c_str(), "wb");
        fclose(f);
        return folder_ + "/kob.exe";
    }

    void remove() {
        temp_.reset();
        root_.clear();
    }

    std::optional<TempFolder> temp_;
    std::string root_;
    std::string folder_;
};

// The definition path KOB derives from a program path ending in "exe".
std::string definition_of(const std::string& program) {
    return program.substr(0, program.size() - 3) + "def";
}

TEST_F(PosixFileNamesTest, AJapaneseProgramPathBecomesCp932AndOpensBack) {
    const std::string program = make("\xe6\x97\xa5\xe6\x9c\xac");  // 日本
    const std::string cp932 = posix_program_path(program.c_str());
    EXPECT_EQ(root_ + "/\x93\xfa\x96\x7b/kob.exe", cp932);
    int16_t h = platform_file_open(definition_of(cp932).c_str());
    EXPECT_GE(h, 0);
    platform_file_close(h);
}

TEST_F(PosixFileNamesTest, APathCp932CannotWriteKeepsItsBytes) {
    const std::vector<std::string> names = {
        "\xf0\x9f\x99\x82",  // an emoji: no CP932 form
        "caf\xc3\xa9",         // é: none either
        "\xff\xfe",            // no UTF-8 at all
    };
    for (const std::string& name : names) {
        const std::string program = make(name);
        EXPECT_EQ(program.c_str(), posix_program_path(program.c_str())) << name;
        int16_t h = platform_file_open(definition_of(program).c_str());
        EXPECT_GE(h, 0) << name;
        platform_file_close(h);
        remove();
    }
}

TEST(PlatformFormat, ReportsWhatDoesNotFit) {
    char buf[8];
    EXPECT_EQ(7, platform_format(buf, sizeof buf, "%-5s%c%c", "ab", 'x', 'y'));
    EXPECT_STREQ("ab   xy", buf);
    EXPECT_EQ(-1, platform_format(buf, sizeof buf, "%s", "too long!"));
    EXPECT_EQ(2, platform_format(buf, sizeof buf, "%.2d", 7));
    EXPECT_STREQ("07", buf);
}

TEST(PlatformFar, ReadsStayInsideTheHostArea) {
    far_forget_all();
    const uint8_t area[] = {4, 0, 1, 0, 'a', 'b', 0, 'c', 'd'};
    far_set_host_area(area, sizeof area);
    uint16_t word = 0;
    EXPECT_EQ(0, platform_far_read_word({kHostAreaSegment, 0}, &word));
    EXPECT_EQ(4, word);
    EXPECT_EQ(1, platform_far_read_word({kHostAreaSegment, 8}, &word));  // one byte left
    EXPECT_EQ(1, platform_far_read_word({0, 0}, &word));
    EXPECT_EQ(1, platform_far_read_word({999, 0}, &word));

    char text[8];
    EXPECT_EQ(2, platform_far_copy_text(text, sizeof text, {kHostAreaSegment, 4}));
    EXPECT_STREQ("ab", text);
    EXPECT_EQ(-1, platform_far_copy_text(text, sizeof text, {kHostAreaSegment, 7}));  // no NUL
    EXPECT_STREQ("", text);
    EXPECT_EQ(-1, platform_far_copy_text(text, 2, {kHostAreaSegment, 4}));  // does not fit
    EXPECT_EQ(-1, platform_far_copy_text(text, sizeof text, {kHostAreaSegment, 200}));
}

TEST(PlatformFar, NearObjectsRoundTrip) {
    far_forget_all();
    const char first[] = "first";
    const char second[] = "second";
    FarPtr a = platform_far_from_near(first);
    FarPtr b = platform_far_from_near(second);
    EXPECT_NE(a.Segment, b.Segment);
    EXPECT_EQ(a.Segment, platform_far_from_near(first).Segment);
    char text[8];
    EXPECT_EQ(6, platform_far_copy_text(text, sizeof text, b));
    EXPECT_STREQ("second", text);
}

// A host at fault may hand over a far pointer into the middle of one of
// KOB's own objects, whose length the far table does not know: reading there
// would run past the object.
TEST(PlatformFar, PointerIntoTheMiddleOfANearObjectAddressesNothing) {
    far_forget_all();
    const char object[] = "abc";
    FarPtr p = platform_far_from_near(object);
    char text[8] = "x";
    uint16_t word = 1;
    EXPECT_EQ(-1, platform_far_copy_text(text, sizeof text, FarPtr{p.Segment, 100}));
    EXPECT_STREQ("", text);
    EXPECT_EQ(1, platform_far_read_word(FarPtr{p.Segment, 1}, &word));
    EXPECT_EQ(0, word);
}

TEST(PlatformHeap, FailsWhenTold) {
    platform_test_fail_allocations_after(1);
    void* a = platform_alloc(10);
    EXPECT_NE(nullptr, a);
    EXPECT_EQ(nullptr, platform_alloc(10));
    EXPECT_EQ(1, platform_test_live_blocks());
    platform_free(a);
    platform_free(nullptr);
    EXPECT_EQ(0, platform_test_live_blocks());
    platform_test_fail_allocations_after(-1);
}

}  // namespace
