#include "kob-host/preview/entry_preview.h"

#include <errno.h>
#include <sys/stat.h>

#include "deffile/entry_line.h"
#include "kob-host/records/language.h"
#include "open/date_macros.h"
#include "open/entry_path.h"
#include "protocol/ascii.h"

namespace {

// A menu item's path column: KOB pads a shorter path to this many bytes
// ("%c%-32s:%s"), and a longer one stands right before the ':'.
constexpr size_t kItemPathColumn = 32;
constexpr char kItemPathEnd = ':';
constexpr std::string_view kItemPathEnds = " \t\r\n";

bool cancelled(const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }

// The drive a DOS path is on, from 0 = A: the one its "X:" names, else the
// current one, as resolve_dos_path takes it.
int drive_of(const DriveMap& drives, std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' && ascii_is_letter(path[0])) return ascii_upper(path[0]) - 'A';
    return drives.Current;
}

bool is_mapped(const DriveMap& drives, int drive) {
    return drive >= 0 && drive < kDriveLetters && !drives.Folders[drive].empty();
}

bool is_folder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder that holds a local path (the drives' paths are absolute).
std::string parent_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The files of a folder or wildcard path, as the host's file list answers
// KOB and as KOB then opens them one by one.
void preview_list(const DriveMap& drives, const PreviewLimits& limits, const std::atomic<bool>* cancel,
                  EntryPreview* out) {
    out->Kind = PreviewKind::List;
    DosFileList found = list_dos_files(drives, out->DosPath);
    uint32_t cut = fit_list_area(&found.Names);
    out->List.Count = static_cast<uint32_t>(found.Names.size());
    out->List.LeftOut = found.LeftOut + cut;
    out->List.Unread = found.Unread;
    out->List.Error = found.Error;
    for (size_t i = 0; i < found.Names.size() && out->List.Paths.size() < limits.Names; ++i) {
        if (cancelled(cancel)) {
            out->Kind = PreviewKind::Cancelled;
            return;
        }
        LocalPath local;
        if (resolve_dos_path(drives, found.Names[i], &local)) out->List.Paths.push_back(local.Path);
    }
}

// Nothing is at out's local path: it opens as a new file.
void as_new_file(EntryPreview* out) {
    out->Kind = PreviewKind::NewFile;
    out->FolderExists = is_folder(parent_of(out->LocalPath));
}

// One file, as host_open resolves it and the terminal host then takes it or
// leaves it.
void preview_file(const DriveMap& drives, const PreviewLimits& limits, EntryPreview* out) {
    LocalPath local;
    if (!resolve_dos_path(drives, out->DosPath, &local)) {
        out->Kind = PreviewKind::Unresolved;
        return;
    }
    out->LocalPath = local.Path;
    // One look tells the usual cases apart: a regular file, a folder,
    // nothing there. What is left (a FIFO, a device, a loop, a fault on
    // the way) goes the careful way below.
    struct stat seen;
    bool there = stat(local.Path.c_str(), &seen) == 0;
    if (there && S_ISREG(seen.st_mode) && glance_file(local.Path, limits.Lines, &out->File)) {
        out->Kind = PreviewKind::File;
        return;
    }
    if (there && S_ISDIR(seen.st_mode)) {
        out->Kind = PreviewKind::FolderAsFile;
        return;
    }
    if (!there && errno == ENOENT) {
        as_new_file(out);
        return;
    }
    out->Fault = local_file_fault(local.Path);
    if (!out->Fault.empty()) {
        out->Kind = PreviewKind::NotRegular;
    } else if (is_folder(local.Path)) {
        out->Kind = PreviewKind::FolderAsFile;
    } else if (glance_file(local.Path, limits.Lines, &out->File)) {
        out->Kind = PreviewKind::File;
    } else if (struct stat st; stat(local.Path.c_str(), &st) == 0) {
        // Something else took the file's place between one look and the next.
        out->Kind = PreviewKind::NotRegular;
        out->Fault = local_file_fault(local.Path);
        if (out->Fault.empty()) out->Fault = tr("is not a regular file");
    } else {
        as_new_file(out);
    }
}

}  // namespace

PlatformTime preview_local_time(time_t when) {
    struct tm local;
    localtime_r(&when, &local);
    return PlatformTime{.Year = static_cast<uint16_t>(local.tm_year + 1900),
                        .Month = static_cast<uint8_t>(local.tm_mon + 1),
                        .Day = static_cast<uint8_t>(local.tm_mday),
                        .Weekday = static_cast<uint8_t>(local.tm_wday),
                        .Hour = static_cast<uint8_t>(local.tm_hour),
                        .Minute = static_cast<uint8_t>(local.tm_min),
                        .Second = static_cast<uint8_t>(local.tm_sec)};
}

EntryPreview preview_entry(const DriveMap& drives, const PreviewRequest& request, const PlatformTime& now,
                           const PreviewLimits& limits, const std::atomic<bool>* cancel) {
    EntryPreview out;
    out.ReadOnly = request.ReadOnly;
    out.DosPath = request.DosPath;
    // KOB's paths are path tokens, far shorter; one that holds a NUL or does
    // not fit is no path KOB could open.
    if (request.DosPath.size() >= kMacroPathSize || request.DosPath.find('\0') != std::string::npos) {
        out.Kind = PreviewKind::Unresolved;
        return out;
    }
    DateStamp stamp;
    date_stamp_of(&now, &stamp);
    char path[kEntryPathSize];
    expand_date_macros(request.DosPath.c_str(), &stamp, path);
    out.DosPath = path;
    if (path[0] == '\0') return out;
    bool directory = ends_with_backslash(path, token_length(path));
    if (directory && !widen_directory(path)) {
        out.Kind = PreviewKind::TooLong;
        return out;
    }
    out.DosPath = path;
    int drive = drive_of(drives, out.DosPath);
    out.Drive = drive < kDriveLetters ? static_cast<char>('A' + drive) : '?';
    if (!is_mapped(drives, drive)) {
        out.Kind = PreviewKind::Unmapped;
    } else if (directory || has_wildcard(path)) {
        preview_list(drives, limits, cancel, &out);
    } else {
        preview_file(drives, limits, &out);
    }
    if (cancelled(cancel)) out.Kind = PreviewKind::Cancelled;
    return out;
}

std::string_view item_path_token(std::string_view item) {
    if (item.empty()) return {};
    std::string_view run = item.substr(1);
    run = run.substr(0, run.find_first_of(kItemPathEnds));
    if (run.size() > kItemPathColumn) {
        size_t end = run.find(kItemPathEnd, kItemPathColumn);
        if (end != std::string_view::npos) run = run.substr(0, end);
    }
    return run;
}
