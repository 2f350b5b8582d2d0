// What the preview names for one entry, for preview_e2e.py to hold against
// what kob-host --print prints when Enter is pressed on the same entry.
//
//   preview_probe [--drive L=DIR]... DOS_PATH [R]
//
// DOS_PATH is UTF-8 (converted to CP932, as the definition file's copy is);
// R makes it an 'R' entry. The first line is the preview's kind, followed
// by " read_only" when it says the entry opens read-only; each line
// after it a local path the preview says Enter opens: a file entry's path,
// or every file of a folder's or wildcard's list.

#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "kob-host/drives/drive_map.h"
#include "kob-host/preview/entry_preview.h"
#include "kob-host/records/cp932.h"

namespace {

constexpr const char* kKindNames[] = {
    "nothing", "unmapped", "unresolved", "file", "new_file", "folder_as_file",
    "not_regular", "list", "too_long", "cancelled",
};

int usage() {
    fprintf(stderr, "usage: preview_probe [--drive L=DIR]... DOS_PATH [R]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    DriveOptions options;
    int i = 1;
    for (; i + 1 < argc && strcmp(argv[i], "--drive") == 0; i += 2) options.Mappings.push_back(argv[i + 1]);
    if (i >= argc) return usage();
    PreviewRequest request;
    if (!utf8_to_cp932(argv[i], &request.DosPath)) return usage();
    request.ReadOnly = i + 1 < argc && strcmp(argv[i + 1], "R") == 0;
    char cwd[PATH_MAX];
    DriveMap drives;
    std::string err;
    if (getcwd(cwd, sizeof cwd) == nullptr || !make_drive_map(options, cwd, &drives, &err)) {
        fprintf(stderr, "preview_probe: %s\n", err.c_str());
        return 2;
    }
    PreviewLimits limits = {.Names = SIZE_MAX, .Lines = 1};
    EntryPreview p = preview_entry(drives, request, preview_local_time(time(nullptr)), limits);
    printf("%s%s\n", kKindNames[static_cast<int>(p.Kind)], p.ReadOnly ? " read_only" : "");
    if (p.Kind == PreviewKind::File || p.Kind == PreviewKind::NewFile) printf("%s\n", p.LocalPath.c_str());
    for (const std::string& path : p.List.Paths) printf("%s\n", path.c_str());
    return 0;
}
