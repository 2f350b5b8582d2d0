#include "kob-host/drives/folder_index.h"

#include <dirent.h>
#include <stdint.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "protocol/ascii.h"

namespace {

// The most names kept over all folders: past it, what was kept is dropped
// and the folders are read afresh. Five folders of 50,000 names: two strings
// a name, some 16 MB for names of up to 15 bytes, twice that at 30 bytes.
constexpr size_t kMaxIndexedNames = size_t{1} << 18;

// A name is looked for by trying its spellings (2^letters of them) rather
// than by reading its folder while the tries cost less than one reading
// would: trying one spelling costs about what reading one name does, and one
// reading of a folder of 50,000 names takes some 40 ms. Once the spellings
// tried in a folder number about its names, the folder is read, and its
// names answer every name after. Its names are guessed from its size: ext4
// keeps some 24 bytes a name of up to 15 bytes, tmpfs 20, btrfs twice the
// name's length. A small folder is read after this many tries.
constexpr off_t kFolderBytesPerName = 24;
constexpr size_t kMinTriesBeforeReading = 32;
// The most letters a name may have to be looked for by trying: 2^16 tries.
constexpr size_t kMaxProbedLetters = 16;
// A name of at most this many letters (2^4 = 16 spellings) that a folder's
// names do not hold is tried all the same, rather than read afresh.
constexpr size_t kShortNameLetters = 4;
// The most spellings found by trying that are kept over all folders.
constexpr size_t kMaxProbedNames = size_t{1} << 16;

// A folder as it was when its names were read: a folder replaced by another
// (a new inode) or changed (a new modification or change time) is read
// again.
struct FolderStamp {
    dev_t Device;
    ino_t Inode;
    struct timespec Modified;
    struct timespec Changed;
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
std::unordered_map<std::string, FolderIndex> Indexes;
size_t IndexedNames = 0;

// A spelling found by trying, and its folder as it was then.
struct ProbedName {
    FolderStamp Stamp;
    std::string Name;
};

// The spellings found by trying, by folder + NUL + the upper-case spelling.
std::unordered_map<std::string, ProbedName> Probed;

// The spellings tried so far in each folder, by its local path.
std::unordered_map<std::string, size_t> Tries;

FolderStamp stamp_of(const struct stat& st) {
    return FolderStamp{.Device = st.st_dev, .Inode = st.st_ino, .Modified = st.st_mtim, .Changed = st.st_ctim};
}

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_stamp(const FolderStamp& a, const FolderStamp& b) {
    return a.Device == b.Device && a.Inode == b.Inode && same_time(a.Modified, b.Modified) &&
           same_time(a.Changed, b.Changed);
}

std::string upper_spelling(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

// Where text holds ASCII letters (a byte of a UTF-8 character beyond ASCII is
// never one).
std::vector<size_t> letter_positions(std::string_view text) {
    std::vector<size_t> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (ascii_is_letter(text[i])) out.push_back(i);
    }
    return out;
}

// The first spelling of wanted in byte order that exists in folder, trying
// them all; "" when none does. The spellings differ only in their letters,
// each upper case (which sorts first) or lower, so counting up with the
// first letter as the highest bit walks them in byte order. Each try is
// counted in *tries.
std::string probe_spellings(const std::string& folder, const std::string& wanted, const std::vector<size_t>& letters,
                            size_t* tries) {
    std::string spelling = wanted;
    for (uint32_t bits = 0; bits < (uint32_t{1} << letters.size()); ++bits) {
        for (size_t i = 0; i < letters.size(); ++i) {
            char c = wanted[letters[i]];
            bool lower = (bits >> (letters.size() - 1 - i)) & 1;
            spelling[letters[i]] = lower ? ascii_lower(c) : ascii_upper(c);
        }
        ++*tries;
        if (path_exists(folder_join(folder, spelling))) return spelling;
    }
    return "";
}

// The spelling of wanted in folder found by trying, kept while the folder
// stays as it was and the name is still there.
std::string probed_name(const std::string& folder, const std::string& wanted, const FolderStamp& stamp,
                        const std::vector<size_t>& letters) {
    std::string key = folder + '\0' + upper_spelling(wanted);
    auto kept = Probed.find(key);
    if (kept != Probed.end() && same_stamp(kept->second.Stamp, stamp) &&
        path_exists(folder_join(folder, kept->second.Name))) {
        return kept->second.Name;
    }
    std::string name = probe_spellings(folder, wanted, letters, &Tries[folder]);
    if (Probed.size() >= kMaxProbedNames) {
        Probed.clear();
        Tries.clear();
    }
    if (!name.empty()) Probed[key] = ProbedName{.Stamp = stamp, .Name = name};
    return name;
}

// Calls take(entry) for every entry in folder but "." and "..". Returns
// false when the folder cannot be read.
bool each_entry(const std::string& folder, const std::function<void(FolderEntry&&)>& take) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    while (struct dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") take(FolderEntry{.Name = std::move(name), .Type = e->d_type});
    }
    closedir(dir);
    return true;
}

// Reads folder's names into its index, replacing what was kept of it.
const FolderIndex& read_index(const std::string& folder, const FolderStamp& stamp) {
    FolderIndex index = {.Stamp = stamp, .ByUpper = {}};
    each_entry(folder, [&](FolderEntry&& e) { index.ByUpper.emplace_back(upper_spelling(e.Name), std::move(e.Name)); });
    std::sort(index.ByUpper.begin(), index.ByUpper.end());
    auto kept = Indexes.find(folder);
    if (kept != Indexes.end()) {
        IndexedNames -= kept->second.ByUpper.size();
        Indexes.erase(kept);
    }
    if (IndexedNames + index.ByUpper.size() > kMaxIndexedNames) {
        Indexes.clear();
        IndexedNames = 0;
    }
    IndexedNames += index.ByUpper.size();
    return Indexes[folder] = std::move(index);
}

// The name the index holds for wanted, when it is still on disk; else "".
std::string indexed_name(const FolderIndex& index, const std::string& folder, const std::string& wanted) {
    SpelledName key = {upper_spelling(wanted), ""};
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
    std::vector<FolderEntry> entries = folder_entries(folder);
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (FolderEntry& e : entries) names.push_back(std::move(e.Name));
    return names;
}

std::vector<FolderEntry> folder_entries(const std::string& folder) {
    std::vector<FolderEntry> entries;
    each_entry(folder, [&](FolderEntry&& e) { entries.push_back(std::move(e)); });
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
    return entries;
}

bool folder_entry_is_regular(const std::string& folder, const FolderEntry& entry) {
    if (entry.Type != DT_UNKNOWN && entry.Type != DT_LNK) return entry.Type == DT_REG;
    struct stat st;
    return stat(folder_join(folder, entry.Name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string folder_find_ignoring_case(const std::string& folder, const std::string& wanted) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return "";
    return folder_find_ignoring_case(folder, st, wanted);
}

std::string folder_find_ignoring_case(const std::string& folder, const struct stat& folder_st,
                                      const std::string& wanted) {
    FolderStamp stamp = stamp_of(folder_st);
    std::vector<size_t> letters = letter_positions(wanted);
    auto kept = Indexes.find(folder);
    if (kept != Indexes.end() && same_stamp(kept->second.Stamp, stamp)) {
        std::string name = indexed_name(kept->second, folder, wanted);
        if (!name.empty()) return name;
        // Not there, or not yet: a short name's spellings are tried, a
        // longer name's folder read afresh.
        if (letters.size() <= kShortNameLetters) return probed_name(folder, wanted, stamp, letters);
        return indexed_name(read_index(folder, stamp), folder, wanted);
    }
    size_t reading = std::max(static_cast<size_t>(folder_st.st_size / kFolderBytesPerName), kMinTriesBeforeReading);
    size_t& tries = Tries[folder];
    if (letters.size() <= kMaxProbedLetters && tries + (size_t{1} << letters.size()) <= reading) {
        std::string name = probed_name(folder, wanted, stamp, letters);
        if (Tries[folder] >= reading) read_index(folder, stamp);
        return name;
    }
    return indexed_name(read_index(folder, stamp), folder, wanted);
}
