// The names of local folders, and looking one up as DOS does, ignoring case.
//
// A DOS name ignores ASCII case; a Linux one does not. When a component of a
// DOS path is not spelled as on disk, the name it stands for has to be found
// among its folder's names. Reading a large folder on every host call would
// make a run of many opens quadratic, so each folder's names are kept for the
// run, filed by their ASCII upper-case spelling, and read again when the
// folder's identity, modification time or change time changes. Where a
// name's spellings are fewer than its folder's names (a short name, a large
// folder), they are tried on disk instead, in byte order, and the one found
// is kept the same way, until the spellings tried in the folder have cost
// about what one reading of it does; from then on its names answer every
// name. A name taken from what was kept is checked
// on disk before it is used, and a name not found there is looked for once
// more afresh, so a change that leaves the modification time as it was
// (within one tick of the file system's clock) is never missed.

#ifndef KOB_KOB_HOST_DRIVES_FOLDER_INDEX_H_
#define KOB_KOB_HOST_DRIVES_FOLDER_INDEX_H_

#include <sys/stat.h>

#include <string>
#include <vector>

// folder + "/" + name, without doubling a '/' that folder ends in.
std::string folder_join(const std::string& folder, const std::string& name);

// True when something (a dangling link included) has this path.
bool path_exists(const std::string& path);

// The names in folder, without "." and "..", sorted by their bytes; empty
// when it cannot be read.
std::vector<std::string> folder_names(const std::string& folder);

// A name in a folder and its type as the folder gives it (a dirent's d_type:
// DT_REG, DT_DIR, DT_LNK..., or DT_UNKNOWN where the file system does not
// say).
struct FolderEntry {
    std::string Name;
    unsigned char Type;
};

// The entries of folder as folder_names gives their names, in the same order.
std::vector<FolderEntry> folder_entries(const std::string& folder);

// True when the entry of folder is a regular file or a link to one. Only a
// link and an entry of unknown type cost a stat.
bool folder_entry_is_regular(const std::string& folder, const FolderEntry& entry);

// The name in folder that differs from wanted only in ASCII case, the first
// in byte order of several; "" when there is none. REQUIRES: wanted itself
// does not exist in folder (the caller tries it first, as it costs less).
std::string folder_find_ignoring_case(const std::string& folder, const std::string& wanted);

// The same, given the folder's stat (which the caller has at hand).
std::string folder_find_ignoring_case(const std::string& folder, const struct stat& folder_st,
                                      const std::string& wanted);

#endif  // KOB_KOB_HOST_DRIVES_FOLDER_INDEX_H_
