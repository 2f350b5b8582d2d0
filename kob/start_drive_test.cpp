#include "kob/start_drive.h"

#include "gtest/gtest.h"

namespace {

// Drives C: and E: mapped, five letters, the working folder on C:.
DriveMap two_drives() {
    DriveMap drives;
    drives.Folders[2] = "/";
    drives.Folders[4] = "/e";
    drives.Current = 2;
    drives.Count = 5;
    return drives;
}

EntryDrives entries_of(std::string_view text, size_t piece) {
    EntryDrives entries;
    for (size_t at = 0; at < text.size(); at += piece) entries.take(text.substr(at, piece));
    entries.finish();
    return entries;
}

TEST(StartDrive, StartsWhereTheEntriesAre) {
    const std::string long_remark = ";" + std::string(254, 'x');
    const struct {
        std::string text;
        int drive;
    } cases[] = {
        {"C:\\A.TXT\r\nE:\\B.TXT\r\n", 2},              // the working folder's drive has entries
        {"; none here\r\nE:\\B.TXT\r\nd:\\C.TXT", 4},  // else the lowest mapped one
        {"d:\\C.TXT\n", 3},                            // else the lowest within reach
        {"Z:\\FAR.TXT\n", 2},                          // past the count: stay
        {"", 2},
        {"E:\\B.TXT\n@DispMode Merge\n", 2},  // the merged menu shows every drive
        {"\xEF\xBB\xBF" "E:\\B.TXT\n", 4},    // a UTF-8 file's BOM opens no line
        // What KOB never judges: a NUL-cut line, a long line's tail, a directive
        // that does not start its line.
        {std::string("C:\\A\0.TXT\nE:\\B.TXT\n", 19), 4},
        {long_remark + "C:\\A.TXT\nE:\\B.TXT\n", 4},
        {"E:\\B.TXT\n @DispMode Merge\n", 4},
    };
    for (const auto& c : cases) {
        for (size_t piece : {size_t{1}, size_t{7}, c.text.size() + 1}) {
            EXPECT_EQ(start_drive(two_drives(), entries_of(c.text, piece)), c.drive) << c.text << " in " << piece;
        }
    }
}

}  // namespace
