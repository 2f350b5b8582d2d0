/*
 * Checks how the start of a file is turned into lines, and how that start is read from disk. The
 * table of the first test feeds bytes straight to glance_text, so encodings and cut characters
 * need no files. The fixture's tests write real files and call glance_file, covering size, time,
 * the read limit, and paths that must be refused or cannot be read.
 */
#include "kob-host/preview/file_glance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "gtest/gtest.h"
#include "testing/temp_folder.h"

namespace {

// bytes and cut go into glance_text; text, lines and more are what it must leave in the
// FileGlance. name labels a failed row.
struct TextCase {
    const char* name;
    std::string bytes;
    bool cut;
    GlanceText text;
    std::vector<std::string> lines;
    bool more;
};

TEST(GlanceText, ReadsEachEncodingAndEscapesAsMessagesDo) {
    // In "tabs", the TAB after one byte adds 8 - 1 = 7 blanks, so b lands in column 8, and a TAB
    // at the start adds all 8. In "utf8 cut", E6h promises three bytes and only two are there: as
    // the text is cut, "ab" is kept and the rest dropped.
    const TextCase cases[] = {
        {"utf8", "first\nsecond\n", false, GlanceText::Utf8, {"first", "second"}, false},
        {"crlf, mark", "\xEF\xBB\xBFone\r\ntwo", false, GlanceText::Utf8, {"one", "two"}, false},
        {"empty", "", false, GlanceText::Utf8, {}, false},
        {"tabs", "a\tb\n\tc", false, GlanceText::Utf8, {"a       b", "        c"}, false},
        {"controls escaped", "\x1b]0;title\x07", false, GlanceText::Utf8, {"\\x1b]0;title\\x07"}, false},
        {"bidi escaped", "a\xE2\x80\xAE" "b", false, GlanceText::Utf8, {"a\\u202eb"}, false},
        {"cp932", "\x93\xfa\x96\x7b\x8c\xea\r\n", false, GlanceText::Cp932, {"日本語"}, false},
        // The 0x5C of 表 is a trail byte, not a '\'.
        {"cp932 trail 5C", "\x95\x5c", false, GlanceText::Cp932, {"表"}, false},
        {"neither", "caf\xe9\n", false, GlanceText::Other, {"caf\\xe9"}, false},
        {"binary", std::string("ELF\0\x01", 5), false, GlanceText::Binary, {}, false},
        // A read cut at its limit may cut a character in two.
        {"utf8 cut", "ab\xE6\x97", true, GlanceText::Utf8, {"ab"}, true},
        {"cp932 cut", "\x93\xfa\x96", true, GlanceText::Cp932, {"日"}, true},
        // Not cut, a lone lead byte at the end is neither UTF-8 nor CP932.
        {"lead byte at the end, not cut", "ab\xE6", false, GlanceText::Other, {"ab\\xe6"}, false},
        {"lines past the most", "1\n2\n3\n4\n", false, GlanceText::Utf8, {"1", "2", "3"}, true},
    };
    for (const TextCase& c : cases) {
        FileGlance out;
        // Three lines at most: enough for every row but the last, whose fourth line is dropped and
        // sets More.
        glance_text(c.bytes, c.cut, 3, &out);
        EXPECT_EQ(out.Text, c.text) << c.name;
        EXPECT_EQ(out.Lines, c.lines) << c.name;
        EXPECT_EQ(out.More, c.more) << c.name;
    }
}

TEST(GlanceText, KeepsALineToItsLimit) {
    FileGlance out;
    glance_text(std::string(kGlanceLineBytes * 3, 'x'), false, 3, &out);
    ASSERT_EQ(out.Lines.size(), 1u);
    // An 'x' is not escaped, so the shown line has as many bytes as were kept.
    EXPECT_EQ(out.Lines[0].size(), kGlanceLineBytes);
}

class GlanceFileTest : public ::testing::Test {
  protected:
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = temp_.path() + "/" + name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    TempFolder temp_{"kob_glance"};
};

TEST_F(GlanceFileTest, TellsSizeTimeAndFirstLines) {
    std::string path = write("memo.txt", "hello\nworld\n");
    struct timespec times[2] = {{.tv_sec = 762944702, .tv_nsec = 0}, {.tv_sec = 762944702, .tv_nsec = 0}};
    // Done after the write, which would itself set the modification time.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    FileGlance out;
    ASSERT_TRUE(glance_file(path, 10, &out));
    EXPECT_EQ(out.Size, 12u);
    EXPECT_EQ(out.Modified.tv_sec, 762944702);
    EXPECT_EQ(out.Lines, (std::vector<std::string>{"hello", "world"}));
    EXPECT_FALSE(out.More);
}

TEST_F(GlanceFileTest, ReadsNoMoreThanItsLimit) {
    // Each byte is a line of its own, so the count of lines tells how many bytes were read. The
    // line limit passed below is twice the read limit, so it cannot be what stops the glance.
    std::string path = write("big.txt", std::string(kGlanceReadBytes * 2, '\n'));
    FileGlance out;
    ASSERT_TRUE(glance_file(path, kGlanceReadBytes * 2, &out));
    EXPECT_EQ(out.Size, kGlanceReadBytes * 2);
    EXPECT_EQ(out.Lines.size(), kGlanceReadBytes);
    EXPECT_TRUE(out.More);
}

// The read is sized by the file's size: each size around the limit is read
// whole up to it, with More set only past it.
TEST_F(GlanceFileTest, ReadsAFileOfEverySizeUpToItsLimit) {
    // The buffer starts at size + 1 bytes, at most the limit. One byte below the limit it just
    // reaches it; at the limit there is no spare byte, and the read ends because the buffer is
    // full.
    for (size_t size : {size_t{1}, kGlanceReadBytes - 1, kGlanceReadBytes, kGlanceReadBytes + 1}) {
        std::string path = write("lines.txt", std::string(size, '\n'));
        FileGlance out;
        ASSERT_TRUE(glance_file(path, kGlanceReadBytes * 2, &out)) << size;
        EXPECT_EQ(out.Lines.size(), std::min(size, kGlanceReadBytes)) << size;
        EXPECT_EQ(out.More, size > kGlanceReadBytes) << size;
    }
}

// A regular file whose size says 0 may still hold text, as /proc's do.
TEST_F(GlanceFileTest, ReadsAFileWhoseSizeSaysNothing) {
    FileGlance out;
    // With size 0 the buffer starts at one byte; once that is filled it grows to the full limit
    // and reading goes on until the end.
    ASSERT_TRUE(glance_file("/proc/self/status", 100, &out));
    EXPECT_EQ(out.Size, 0u);
    ASSERT_FALSE(out.Lines.empty());
    EXPECT_EQ(out.Lines[0].rfind("Name:", 0), 0u) << out.Lines[0];
}

TEST_F(GlanceFileTest, ABinaryFileHasOnlyItsSize) {
    // The length is given because the string would otherwise end at the first NUL. The literal is
    // split so that the E is not taken as a digit of \x7f.
    std::string path = write("a.out", std::string("\x7f" "ELF\0\0\0", 7));
    FileGlance out;
    ASSERT_TRUE(glance_file(path, 10, &out));
    EXPECT_EQ(out.Text, GlanceText::Binary);
    EXPECT_EQ(out.Size, 7u);
    EXPECT_TRUE(out.Lines.empty());
}

// A FIFO with no writer would hang a reader that opened it; a glance never
// opens it at all, so this returns at once.
TEST_F(GlanceFileTest, NeverOpensAFifoOrADevice) {
    std::string fifo = temp_.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string link = temp_.path() + "/null";
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    // The missing path fails at the O_PATH open; the other three open that way and are refused by
    // their type. The link is followed, so the device is what is seen.
    for (const std::string& path : {fifo, link, temp_.path(), temp_.path() + "/missing"}) {
        FileGlance out;
        EXPECT_FALSE(glance_file(path, 10, &out)) << path;
    }
}

TEST_F(GlanceFileTest, AFileItCannotReadIsToldWhy) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    std::string path = write("secret.txt", "x");
    // Mode 0 forbids reading but not an O_PATH open, so the size is still known and glance_file
    // returns true.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    FileGlance out;
    ASSERT_TRUE(glance_file(path, 10, &out));
    EXPECT_EQ(out.Text, GlanceText::Unread);
    EXPECT_EQ(out.Error, EACCES);
    EXPECT_EQ(out.Size, 1u);
}

}  // namespace
