// The preview of a menu entry: what Enter would open, found the way the
// open finds it.
//
// Given an entry's DOS path as the definition file writes it and whether
// it opens read-only, the drives and the time, the preview fills in the
// date macros with the core's own function, tells a folder ('\' at the end)
// or a wildcard from a single file with the core's own path rules, lists a
// folder or wildcard with the drives' own file list (names DOS can't hold,
// and those past KOB's host area, left out and counted), and resolves every
// path with the drives' own resolution, so that what the preview names is
// what the open opens and what --print prints. It writes nothing and opens
// nothing that a glance could disturb (preview/file_glance.h).

#ifndef KOB_KOB_HOST_PREVIEW_ENTRY_PREVIEW_H_
#define KOB_KOB_HOST_PREVIEW_ENTRY_PREVIEW_H_

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "kob-host/drives/drive_paths.h"
#include "kob-host/preview/file_glance.h"
#include "platform/platform.h"

// The entry to preview.
struct PreviewRequest {
    std::string DosPath;    // the path token (CP932), date macros unexpanded
    bool ReadOnly = false;  // an 'R' entry: it opens in mode 2
};

// How much a preview keeps: what one pane can show.
struct PreviewLimits {
    size_t Names = 0;  // the most names of a list kept
    size_t Lines = 0;  // the most lines of a file's text kept
};

// What Enter would do with the entry.
enum class PreviewKind : uint8_t {
    Nothing,       // the path is empty once its macros are filled in: nothing opens
    Unmapped,      // the path's drive is not mapped: nothing opens
    Unresolved,    // it names no local file (a name with no UTF-8 form, a file on the way)
    File,          // an existing regular file: it opens
    NewFile,       // nothing is there yet: it opens as a new file
    FolderAsFile,  // a folder named without its closing '\': nothing opens
    NotRegular,    // a FIFO, a socket, a device, a link loop, or out of reach: never opened
    List,          // a folder ('\' at the end) or a wildcard: the files of its list open
    TooLong,       // a folder whose path with "*.*" is longer than a path may be: nothing opens
    Cancelled,     // a newer request came first: the preview stopped half done
};

// The files a folder or wildcard entry opens.
struct ListPreview {
    uint32_t Count = 0;                   // the files Enter opens
    std::vector<std::string> Paths = {};  // the first of them, as local paths
    uint32_t LeftOut = 0;                 // matching files that are not opened
    std::string Unread = {};              // the folder, when it is there but cannot be read
    int Error = 0;                        // and why (an errno)
};

// The preview of one entry.
struct EntryPreview {
    PreviewKind Kind = PreviewKind::Nothing;
    std::string DosPath = {};    // the path as opened (CP932): macros filled in, "*.*" added to a folder
    std::string LocalPath = {};  // where it resolves, "" when it does not
    bool ReadOnly = false;
    char Drive = 0;              // the drive letter the path is on
    bool FolderExists = false;   // NewFile: its folder is there
    std::string Fault = {};      // NotRegular: why, in local_file_fault's words (translated)
    FileGlance File = {};        // File
    ListPreview List = {};       // List
};

// The date stamp of a time as the local clock tells it: what KOB's own
// reading gives at that moment.
PlatformTime preview_local_time(time_t when);

// Previews request on drives at the time now, keeping what limits allow.
// Stops with Kind Cancelled as soon as cancel (null for never) is set,
// between one step and the next.
// REQUIRES: no other thread resolves DOS paths meanwhile: the drives keep
// the names of folders they have read (drives/folder_index.h) for all.
EntryPreview preview_entry(const DriveMap& drives, const PreviewRequest& request, const PlatformTime& now,
                           const PreviewLimits& limits, const std::atomic<bool>* cancel = nullptr);

// The path token of a menu item as the record holds it ("%c%-32s:%s"): the
// bytes after the mark up to the first blank, TAB, CR or LF; a path of 32
// bytes or more stands right before the ':', so a longer run is cut at its
// first ':' from the 33rd byte on (no name DOS holds has a ':').
std::string_view item_path_token(std::string_view item);

#endif  // KOB_KOB_HOST_PREVIEW_ENTRY_PREVIEW_H_
