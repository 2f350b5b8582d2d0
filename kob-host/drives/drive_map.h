// The drive map made from what the command line asks: --drive L=DIR for
// each mapped drive (C: = / when none is given), --current and --drives.
//
// A mapped folder must exist; it is kept absolute, with a leading "~" for
// the home folder. The current drive defaults to the mapped drive whose
// folder holds the working folder.

#ifndef KOB_KOB_HOST_DRIVES_DRIVE_MAP_H_
#define KOB_KOB_HOST_DRIVES_DRIVE_MAP_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "kob-host/drives/drive_paths.h"

// The drives as the options ask for them.
struct DriveOptions {
    std::vector<std::string> Mappings = {};       // --drive, each "L=DIR"
    std::optional<char> Current = std::nullopt;    // --current, an upper-case letter
    std::optional<uint16_t> Count = std::nullopt;  // --drives
};

// Builds the drive state from the options, given the absolute working folder.
// Returns false with a message naming the option at fault.
bool make_drive_map(const DriveOptions& options, const std::string& working_folder, DriveMap* out,
                    std::string* err);

// The mapped drive whose folder holds path (an absolute path without "."
// or ".." components): the deepest such folder, the lowest letter on a tie;
// -1 when no mapped folder holds it.
int drive_holding(const DriveMap& map, const std::string& path);

// A warning for each mapped folder that kob-host cannot list or enter
// ("drive D: cannot read DIR: why"); the run goes on without them.
std::vector<std::string> drive_map_warnings(const DriveMap& drives);

#endif  // KOB_KOB_HOST_DRIVES_DRIVE_MAP_H_
