#include "kob-host/folder_index.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The most names kept over all folders: past it, what was kept is dropped
// and the folders are read afresh. Five folders of 50,000 names: two strings
// a name, some 16 MB for names of up to 15 bytes, twice that at 30 bytes.
constexpr size_t kMaxIndexedNames = size_t{1} << 18;

// A folder as it was when its names were read: a folder replaced by another
// (a new inode) or changed (a new modification time) is read again.
struct FolderStamp {
    dev_t Device;
    ino_t Inode;
    struct timespec Modified;
};

// A name under its ASCII upper-case spelling.
using SpelledName = std::pair<std::string, std::string>;

// The names of one folder, sorted by their ASCII upper-case spelling and then
// by their bytes, so that of names that spell the same the first in byte
// order comes first. A sorted array is built in about half the time a hash
// table of as many nodes takes, and a lookup in it is a few dozen
// comparisons.
struct FolderIndex {
    FolderStamp Stamp;
    std::vector<SpelledName> ByUpper;
};

// The folders read so far, by their local path.
std::unordered_map<std::string, FolderIndex> gIndexes;
size_t gIndexedNames = 0;

FolderStamp stamp_of(const struct stat& st) {
    return FolderStamp{.Device = st.st_dev, .Inode = st.st_ino, .Modified = st.st_mtim};
}

bool same_stamp(const FolderStamp& a, const FolderStamp& b) {
    return a.Device == b.Device && a.Inode == b.Inode && a.Modified.tv_sec == b.Modified.tv_sec &&
           a.Modified.tv_nsec == b.Modified.tv_nsec;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Calls take(name) for every name in folder but "." and "..". Returns false
// when the folder cannot be read.
bool each_name(const std::string& folder, const std::function<void(std::string&&)>& take) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    while (struct dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") take(std::move(name));
    }
    closedir(dir);
    return true;
}

// Reads folder's names into its index, replacing what was kept of it.
const FolderIndex& read_index(const std::string& folder, const FolderStamp& stamp) {
    FolderIndex index = {.Stamp = stamp, .ByUpper = {}};
    each_name(folder, [&](std::string&& name) { index.ByUpper.emplace_back(ascii_upper(name), std::move(name)); });
    std::sort(index.ByUpper.begin(), index.ByUpper.end());
    auto kept = gIndexes.find(folder);
    if (kept != gIndexes.end()) {
        gIndexedNames -= kept->second.ByUpper.size();
        gIndexes.erase(kept);
    }
    if (gIndexedNames + index.ByUpper.size() > kMaxIndexedNames) {
        gIndexes.clear();
        gIndexedNames = 0;
    }
    gIndexedNames += index.ByUpper.size();
    return gIndexes[folder] = std::move(index);
}

// The name the index holds for wanted, when it is still on disk; else "".
std::string indexed_name(const FolderIndex& index, const std::string& folder, const std::string& wanted) {
    SpelledName key = {ascii_upper(wanted), ""};
    auto found = std::lower_bound(index.ByUpper.begin(), index.ByUpper.end(), key);
    if (found == index.ByUpper.end() || found->first != key.first) return "";
    return path_exists(folder_join(folder, found->second)) ? found->second : "";
}

}  // namespace

std::string folder_join(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

bool path_exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    each_name(folder, [&](std::string&& name) { names.push_back(std::move(name)); });
    std::sort(names.begin(), names.end());
    return names;
}

std::string folder_find_ignoring_case(const std::string& folder, const std::string& wanted) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return "";
    FolderStamp stamp = stamp_of(st);
    auto kept = gIndexes.find(folder);
    if (kept == gIndexes.end() || !same_stamp(kept->second.Stamp, stamp)) {
        return indexed_name(read_index(folder, stamp), folder, wanted);
    }
    std::string name = indexed_name(kept->second, folder, wanted);
    return name.empty() ? indexed_name(read_index(folder, stamp), folder, wanted) : name;
}
