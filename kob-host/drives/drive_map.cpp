#include "kob-host/drives/drive_map.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "protocol/ascii.h"
#include "kob-host/records/language.h"

namespace {

// DIR with a leading "~" or "~/" standing for the home folder ($HOME), as a
// shell would have made it had the "=" before it not kept it from doing so.
// Returns false when DIR asks for the home folder and HOME is not set.
bool expand_home(std::string* dir) {
    if (*dir != "~" && !dir->starts_with("~/")) return true;
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0') return false;
    dir->replace(0, 1, home);
    return true;
}

// Adds "L=DIR" to the map. The folder must exist; it is kept absolute.
bool map_drive(const std::string& mapping, DriveMap* out, std::string* err) {
    int drive = ascii_upper(mapping[0]) - 'A';
    std::string dir = mapping.substr(2);
    if (!expand_home(&dir)) {
        *err = trf("--drive %s: ~ stands for the home folder, and HOME is not set", mapping.c_str());
        return false;
    }
    char real[PATH_MAX];
    struct stat st;
    if (realpath(dir.c_str(), real) == nullptr || stat(real, &st) != 0) {
        *err = errno == ENOENT ? trf("--drive %s: %s does not exist", mapping.c_str(), dir.c_str())
                               : trf("--drive %s: %s: %s", mapping.c_str(), dir.c_str(), system_error(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *err = trf("--drive %s: %s is not a folder", mapping.c_str(), dir.c_str());
        return false;
    }
    if (!out->Folders[drive].empty()) {
        *err = trf("--drive %s: drive %c is mapped twice", mapping.c_str(), mapping[0]);
        return false;
    }
    out->Folders[drive] = real;
    return true;
}

bool holds(const std::string& folder, const std::string& path) {
    if (folder == "/" || folder == path) return true;
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// The default current drive: the mapped drive whose folder holds the working
// folder, the deepest one, the lowest letter on a tie; else the lowest mapped.
uint8_t default_current(const DriveMap& map, const std::string& working_folder) {
    int best = drive_holding(map, working_folder);
    for (int d = 0; best < 0 && d < kDriveLetters; ++d) {
        if (!map.Folders[d].empty()) best = d;
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

int drive_holding(const DriveMap& map, const std::string& path) {
    int best = -1;
    for (int d = 0; d < kDriveLetters; ++d) {
        const std::string& f = map.Folders[d];
        if (f.empty() || !holds(f, path)) continue;
        if (best < 0 || f.size() > map.Folders[best].size()) best = d;
    }
    return best;
}

bool make_drive_map(const DriveOptions& options, const std::string& working_folder, DriveMap* out,
                    std::string* err) {
    *out = DriveMap{};
    std::vector<std::string> mappings = options.Mappings;
    if (mappings.empty()) mappings.push_back("C=/");
    int highest = 0;
    for (const std::string& mapping : mappings) {
        if (!map_drive(mapping, out, err)) return false;
        highest = std::max(highest, ascii_upper(mapping[0]) - 'A');
    }
    out->Count = options.Count.value_or(static_cast<uint16_t>(highest + 1));
    out->Current = options.Current ? static_cast<uint8_t>(*options.Current - 'A')
                                   : default_current(*out, working_folder);
    if (out->Current >= out->Count) {
        char current = static_cast<char>('A' + out->Current);
        *err = options.Count ? trf("--current %c: past the %d drives that --drives allows", current, out->Count)
                             : trf("--current %c: past the last mapped drive, %c: (give --drives to reach it)",
                                   current, static_cast<char>('A' + highest));
        return false;
    }
    return true;
}

std::vector<std::string> drive_map_warnings(const DriveMap& drives) {
    std::vector<std::string> warnings;
    for (int d = 0; d < kDriveLetters; ++d) {
        const std::string& folder = drives.Folders[d];
        if (folder.empty() || access(folder.c_str(), R_OK | X_OK) == 0) continue;
        warnings.push_back(trf("drive %c: cannot read %s: %s", static_cast<char>('A' + d), folder.c_str(),
                               system_error(errno)));
    }
    return warnings;
}
