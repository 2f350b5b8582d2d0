/*
 * Builds resident logs byte by byte in a temporary folder, converts them with
 * dos_log_to_transcript, and checks either the transcript that comes out or the exact error text.
 * The helpers return raw struct images that a test joins into one string; the fixture writes it to
 * KOB.LOG and reads transcript.json back.
 */
#include "kob-host/link/resident_log.h"

#include <string.h>

#include <fstream>
#include <iterator>

#include "gtest/gtest.h"
#include "protocol/resident_log.h"
#include "testing/temp_folder.h"

namespace {

std::string header_bytes(uint16_t version) {
    DosLogHeader header = {.Magic = {}, .Version = version, .HostVersion = 135, .Flags = 0, .Reserved = 0};
    memcpy(header.Magic, kDosLogMagic, sizeof header.Magic);
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

std::string exit_record(uint8_t code) {
    DosLogRecord record = {};
    record.Kind = kDosLogExit;
    // DOS function 4Ch ends a program with its exit code in AL, so code 5 is stored as AX 4C05h.
    record.Asked.AX = static_cast<uint16_t>(0x4C00 | code);
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

class ResidentLogTest : public ::testing::Test {
  protected:
    std::string write_log(const std::string& bytes) {
        std::string path = folder_.path() + "/KOB.LOG";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the log before the converter opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Converts the log at path into the transcript file; the error, or ""
    // when it converted.
    std::string convert(const std::string& path) {
        Transcript transcript;
        std::string err;
        EXPECT_TRUE(transcript.open(transcript_path_, &err)) << err;
        return dos_log_to_transcript(path, &transcript, &err) ? "" : err;
    }

    std::string transcript() {
        std::ifstream in(transcript_path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TempFolder folder_;
    // Must stay below folder_: members are initialized in the order they are declared, and this
    // one calls folder_.path().
    std::string transcript_path_ = folder_.path() + "/transcript.json";
};

TEST_F(ResidentLogTest, ReplaysTheWholeFile) {
    // More records than one read takes, so that the file is read to its end.
    constexpr int kRecords = 2000;
    std::string log = header_bytes(kDosLogVersion);
    // The codes run from 0 to 6 in turn, so the 5 looked for below is last written at i = 1993.
    for (int i = 0; i < kRecords; ++i) log += exit_record(static_cast<uint8_t>(i % 7));
    EXPECT_EQ(convert(write_log(log)), "");
    std::string lines = transcript();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), kRecords);
    EXPECT_NE(lines.rfind("\"exit\":5"), std::string::npos) << lines.substr(lines.size() - 40);
}

TEST_F(ResidentLogTest, NamesWhatIsWrongWithTheFile) {
    std::string cut = header_bytes(kDosLogVersion);
    for (int i = 0; i < 2000; ++i) cut += exit_record(0);
    // Four bytes after 2000 whole records: the message counts from 1, so it names record 2001.
    cut += "KHLG";
    const struct {
        std::string bytes;  // the log's contents; empty for no log at all
        std::string err;
    } cases[] = {
        {"", "cannot open log " + folder_.path() + "/none: No such file or directory"},
        {"KHL", folder_.path() + "/KOB.LOG: not a KOBHOST log"},
        {header_bytes(kDosLogVersion + 1), folder_.path() + "/KOB.LOG: log format version 2, this kob-host reads version 1"},
        {cut, folder_.path() + "/KOB.LOG: record 2001 is cut short"},
    };
    for (const auto& c : cases) {
        std::string path = c.bytes.empty() ? folder_.path() + "/none" : write_log(c.bytes);
        EXPECT_EQ(convert(path), c.err);
    }
    EXPECT_EQ(convert(folder_.path()), "cannot open log " + folder_.path() + ": Is a directory");
}

}  // namespace
