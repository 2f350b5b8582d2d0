// The drives kob-host maps, and DOS paths resolved in them.
//
// Each mapped drive letter stands for one local folder. A DOS path (CP932,
// "C:\DOC\MEMO.TXT") is resolved component by component from the drive's
// folder: '\' separates (and '/', as DOS allows), "." stays, ".." goes back
// one component but never above the drive's folder, a name with no exact
// match on disk falls back to one that differs only in ASCII case, and names
// are converted from CP932 to the file system's UTF-8. A path without "X:" is
// taken on the current drive. Wildcards ('*', '?') are matched as DOS
// matches them, ignoring ASCII case, one CP932 character at a time. A file
// list holds only names that DOS can hold as one component, so that the
// pattern's folder joined with a listed name opens that file and no other.

#ifndef KOB_KOB_HOST_DRIVES_DRIVE_PATHS_H_
#define KOB_KOB_HOST_DRIVES_DRIVE_PATHS_H_

#include <stdint.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Drive letters A to Z.
inline constexpr int kDriveLetters = 26;

// The drive state DOS keeps: the mapped folders, the current drive and the
// number of drive letters that select-drive reports.
struct DriveMap {
    std::array<std::string, kDriveLetters> Folders;  // absolute; "" = not mapped
    uint8_t Current = 0;                             // from 0 = A
    uint16_t Count = 0;                              // 1 to 255
};

// The local file a DOS path names: the path, and whether something exists
// there. Nothing on the way need exist: a missing name is kept as written, so
// that a new file in a new folder still has its path.
struct LocalPath {
    std::string Path;
    bool Exists = false;
};

// Resolves dos_path (CP932) in the map. Returns false when its drive is not
// mapped, a name does not convert to UTF-8, a name on the way is a file, or
// the path holds a NUL (no DOS path does; the name would stop there).
bool resolve_dos_path(const DriveMap& drives, std::string_view dos_path, LocalPath* out);

// The CP932 form of an on-disk name (UTF-8) when DOS can hold it as one
// component: it converts to CP932 and back to exactly the same bytes (so that
// the CP932 form names this file and no other), and holds no character DOS
// reserves ('\' ':' '*' '?' '"' '<' '>' '|') and no control character.
// Returns false for any other name, which no file list hands over.
bool dos_name_of(std::string_view utf8, std::string* cp932);

// True when the CP932 name matches the DOS wildcard pattern: '?' is one
// character, '*' any run of them, "*.*" every name; ASCII case is ignored.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

// A file list as the drives answer it.
struct DosFileList {
    std::vector<std::string> Names;  // CP932: the folder part as written + the name
    uint32_t LeftOut = 0;            // matching files whose names DOS cannot hold
    std::string Unread;              // the folder, when it is there but cannot be read
    int Error = 0;                   // and why (an errno)
};

// The regular files that a wildcard path names: those of the pattern's folder
// whose names match its last component, each as the pattern's folder part as
// written followed by the name, sorted by their bytes. A file whose name DOS
// cannot hold (see dos_name_of) is left out and counted; were it listed, KOB
// would open the folder joined with, say, "..\X", another file. So is one
// that makes the path longer than KOB takes (kHostPathMax), which KOB would
// pass over. Empty when the folder cannot be resolved, and with Unread set
// when it is there but cannot be read.
DosFileList list_dos_files(const DriveMap& drives, std::string_view pattern);

// Keeps the first names of a file list that fit KOB's host area with their
// far pointers (kLinkListAreaBytes: a far pointer and the name's bytes with
// its NUL each), and drops the rest. Returns how many were dropped.
uint32_t fit_list_area(std::vector<std::string>* names);

// Why the local file at path is not one to hand to the editor: "" for a
// regular file, a folder (the caller tells those apart) or a missing file
// (the editor makes it); else a few words in the person's language, such
// as "is a FIFO, not a regular file" or "cannot be reached: Permission
// denied".
std::string local_file_fault(const std::string& path);

// What host_open answers from the drives alone: 0 for an existing regular
// file, 1 for anything else. Writes the local path (or "") into *local.
int16_t default_open_answer(const DriveMap& drives, std::string_view dos_path, std::string* local);

#endif  // KOB_KOB_HOST_DRIVES_DRIVE_PATHS_H_
