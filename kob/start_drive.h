// The drive kob's menu starts on.
//
// KOB's per-drive menu starts on DOS's current drive, which kob-host makes
// the drive of the working folder. Where the definition file has no entry
// for that drive, the menu would show "Nothing" until the person moved to a
// drive that has some. So kob asks kob-host for a start drive itself (its
// --current): the working folder's drive when it has entries, else the
// lowest mapped drive that has some, else the lowest drive within reach that
// has some. The entry lines are judged by the core's own rules, from the
// definition file's bytes as they stream past (a file of any length is read
// in constant memory); a file whose directive selects the merged menu shows
// every drive at once, and keeps the start drive as it is.

#ifndef KOB_KOB_START_DRIVE_H_
#define KOB_KOB_START_DRIVE_H_

#include <string>
#include <string_view>

#include "kob-host/drives/drive_paths.h"

// What the start drive is chosen from: the drives that the definition
// file's entry lines name, and whether it asks for the merged menu.
class EntryDrives {
  public:
    // Takes the file's next bytes.
    void take(std::string_view bytes);

    // Ends the last line. REQUIRES: every byte has been taken.
    void finish();

    // True when an entry line names drive (0 = A).
    bool has(int drive) const { return has_[drive]; }

    // True when a "DispMode" directive selects the merged menu.
    bool merged() const { return merged_; }

  private:
    void judge();

    bool has_[kDriveLetters] = {};
    bool merged_ = false;
    bool started_ = false;  // the first line is judged: a BOM can only open it
    std::string line_;      // the current line's first bytes, as KOB reads them
};

// The drive to start on, given the drives, the entry drives and the drive
// DOS would report (drives.Current): that one when it has entries or none
// does, or the file asks for the merged menu; else the lowest mapped drive
// with entries, else the lowest with entries; only a drive below
// drives.Count, which DOS can make current.
int start_drive(const DriveMap& drives, const EntryDrives& entries);

// Reads the definition file at path, a regular file (anything else, a pipe
// above all, is not read: its bytes are KOB's), into *entries. Returns false
// when it cannot be read; kob-host then says why.
bool read_entry_drives(const std::string& path, EntryDrives* entries);

#endif  // KOB_KOB_START_DRIVE_H_
