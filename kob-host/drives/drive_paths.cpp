#include "kob-host/drives/drive_paths.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "kob-host/drives/folder_index.h"
#include "kob-host/records/cp932.h"
#include "kob-host/records/language.h"
#include "protocol/ascii.h"
#include "protocol/host_protocol.h"
#include "protocol/link_wire.h"

namespace {

// A DOS path taken apart: its drive (-1 when it names none) and the text
// after the drive, whose components separators divide.
struct DosPathParts {
    int Drive = -1;
    std::string_view Rest;
};

bool is_separator(char c) { return c == '\\' || c == '/'; }

DosPathParts split_drive(std::string_view path) {
    DosPathParts parts;
    if (path.size() >= 2 && path[1] == ':' && ascii_is_letter(path[0])) {
        parts.Drive = ascii_upper(path[0]) - 'A';
        path.remove_prefix(2);
    }
    parts.Rest = path;
    return parts;
}

// The components of a path, split at separators that are whole CP932
// characters (the second byte of a two-byte character may be '\').
std::vector<std::string_view> split_components(std::string_view rest) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i < rest.size();) {
        size_t n = cp932_char_length(rest.substr(i));
        if (n == 1 && is_separator(rest[i])) {
            out.push_back(rest.substr(start, i - start));
            start = i + 1;
        }
        i += n;
    }
    out.push_back(rest.substr(start));
    return out;
}

// Where the folder part of a path ends: after its last separator, else after
// its drive.
size_t folder_part_length(std::string_view path) {
    size_t end = split_drive(path).Drive >= 0 ? 2 : 0;
    for (size_t i = end; i < path.size();) {
        size_t n = cp932_char_length(path.substr(i));
        if (n == 1 && is_separator(path[i])) end = i + 1;
        i += n;
    }
    return end;
}

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

bool is_regular(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name in folder (whose stat is folder_st) that wanted stands for:
// itself when it exists, else one that differs from it only in ASCII case,
// else "".
std::string find_name(const std::string& folder, const struct stat& folder_st, const std::string& wanted) {
    if (path_exists(folder_join(folder, wanted))) return wanted;
    return folder_find_ignoring_case(folder, folder_st, wanted);
}

// The CP932 characters of a text, each one or two bytes.
std::vector<std::string_view> cp932_chars(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        size_t n = cp932_char_length(text);
        out.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return out;
}

bool same_char(std::string_view pattern, std::string_view name) {
    return pattern.size() == 1 ? same_ignoring_ascii_case(pattern, name) : pattern == name;
}

// The characters DOS does not allow in a name, besides the control characters
// (below a blank, and DEL) and the separators '\' and '/'.
constexpr std::string_view kDosReservedCharacters = ":*?\"<>|";
constexpr char kDelete = 0x7F;

// True when c, a one-byte CP932 character, may stand in a DOS name.
bool dos_allows(char c) {
    bool control = static_cast<unsigned char>(c) < 0x20 || c == kDelete;
    return !control && !is_separator(c) && kDosReservedCharacters.find(c) == std::string_view::npos;
}

// Stands for a character that has no CP932 form, in a name matched against a
// pattern: two bytes that no CP932 character of a pattern can be (0xFF is no
// lead byte), so only '?' and '*' match it.
constexpr std::string_view kNoCp932Character = "\xFF\xFF";

// The lead bytes of UTF-8's characters of more than one byte, by length.
struct Utf8Lead {
    unsigned char First;
    unsigned char Last;
    size_t Length;
};
constexpr Utf8Lead kUtf8Leads[] = {
    {.First = 0xC2, .Last = 0xDF, .Length = 2},
    {.First = 0xE0, .Last = 0xEF, .Length = 3},
    {.First = 0xF0, .Last = 0xF4, .Length = 4},
};

// The length of the UTF-8 character at the start of text, or 1 when its
// first byte begins no whole character. REQUIRES: text is not empty.
size_t utf8_char_length(std::string_view text) {
    unsigned char lead = static_cast<unsigned char>(text[0]);
    size_t n = 1;
    for (const Utf8Lead& row : kUtf8Leads) {
        if (lead >= row.First && lead <= row.Last) n = row.Length;
    }
    if (n > text.size()) return 1;
    for (size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

// The characters of an on-disk name as a pattern sees them: the CP932 form
// of each that has one, kNoCp932Character for the others and for each byte
// that begins no UTF-8 character.
std::vector<std::string> pattern_chars_of(std::string_view utf8) {
    std::vector<std::string> out;
    while (!utf8.empty()) {
        size_t n = utf8_char_length(utf8);
        std::string cp932;
        out.push_back(utf8_to_cp932(utf8.substr(0, n), &cp932) ? cp932 : std::string(kNoCp932Character));
        utf8.remove_prefix(n);
    }
    return out;
}

// DOS's wildcard match, character by character (see dos_wildcard_match).
bool wildcard_match(std::string_view pattern, const std::vector<std::string_view>& n) {
    if (pattern == "*.*") return true;
    std::vector<std::string_view> p = cp932_chars(pattern);
    size_t pi = 0, ni = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == "*") {
            star = pi++;
            resume = ni;
        } else if (pi < p.size() && (p[pi] == "?" || same_char(p[pi], n[ni]))) {
            ++pi;
            ++ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == "*") ++pi;
    return pi == p.size();
}

// True when an on-disk name that DOS cannot hold would match pattern if it
// could: such a name is counted as left out of the list.
bool unheld_name_matches(std::string_view pattern, std::string_view utf8) {
    std::vector<std::string> chars = pattern_chars_of(utf8);
    return wildcard_match(pattern, std::vector<std::string_view>(chars.begin(), chars.end()));
}

}  // namespace

bool resolve_dos_path(const DriveMap& drives, std::string_view dos_path, LocalPath* out) {
    if (dos_path.find('\0') != std::string_view::npos) return false;
    DosPathParts parts = split_drive(dos_path);
    int drive = parts.Drive >= 0 ? parts.Drive : drives.Current;
    if (drive >= kDriveLetters || drives.Folders[drive].empty()) return false;
    std::vector<std::string_view> components = split_components(parts.Rest);
    std::vector<std::string> folders = {drives.Folders[drive]};
    for (std::string_view component : components) {
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (folders.size() > 1) folders.pop_back();
            continue;
        }
        std::string wanted;
        if (!cp932_to_utf8(component, &wanted)) return false;
        const std::string& parent = folders.back();
        struct stat parent_st;
        bool parent_there = stat(parent.c_str(), &parent_st) == 0;
        if (parent_there && S_ISDIR(parent_st.st_mode)) {
            std::string found = find_name(parent, parent_st, wanted);
            folders.push_back(folder_join(parent, found.empty() ? wanted : found));
        } else if (!path_exists(parent)) {
            // A folder that is not there yet: the name as written.
            folders.push_back(folder_join(parent, wanted));
        } else {
            return false;  // a file on the way
        }
    }
    out->Path = folders.back();
    out->Exists = path_exists(out->Path);
    return true;
}

bool dos_name_of(std::string_view utf8, std::string* cp932) {
    std::string back;
    if (!utf8_to_cp932(utf8, cp932) || !cp932_to_utf8(*cp932, &back) || back != utf8) return false;
    for (std::string_view c : cp932_chars(*cp932)) {
        if (c.size() == 1 && !dos_allows(c[0])) return false;
    }
    return !cp932->empty();
}

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    return wildcard_match(pattern, cp932_chars(name));
}

DosFileList list_dos_files(const DriveMap& drives, std::string_view pattern) {
    DosFileList out;
    size_t folder_length = folder_part_length(pattern);
    std::string_view folder_part = pattern.substr(0, folder_length);
    std::string_view last = pattern.substr(folder_length);
    LocalPath folder;
    if (!resolve_dos_path(drives, folder_part, &folder) || !folder.Exists) return out;
    if (access(folder.Path.c_str(), R_OK | X_OK) != 0) {
        out.Unread = folder.Path;
        out.Error = errno;
        return out;
    }
    for (const FolderEntry& entry : folder_entries(folder.Path)) {
        const std::string& name = entry.Name;
        std::string cp932;
        bool held = dos_name_of(name, &cp932);
        bool matches = held ? dos_wildcard_match(last, cp932) : unheld_name_matches(last, name);
        if (!matches || !folder_entry_is_regular(folder.Path, entry)) continue;
        if (held && folder_part.size() + cp932.size() <= kHostPathMax) {
            out.Names.push_back(std::string(folder_part) + cp932);
        } else {
            ++out.LeftOut;
        }
    }
    std::sort(out.Names.begin(), out.Names.end());
    return out;
}

uint32_t fit_list_area(std::vector<std::string>* names) {
    uint32_t used = 0;
    size_t kept = 0;
    for (; kept < names->size(); ++kept) {
        uint32_t need = kFarPointerBytes + static_cast<uint32_t>((*names)[kept].size()) + 1;
        if (used + need > kLinkListAreaBytes) break;
        used += need;
    }
    uint32_t cut = static_cast<uint32_t>(names->size() - kept);
    names->resize(kept);
    return cut;
}

std::string local_file_fault(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return "";
        if (S_ISFIFO(st.st_mode)) return tr("is a FIFO, not a regular file");
        if (S_ISSOCK(st.st_mode)) return tr("is a socket, not a regular file");
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return tr("is a device, not a regular file");
        return tr("is not a regular file");
    }
    if (errno == ENOENT) return "";
    if (errno == ELOOP) return tr("is a link that leads round in a loop");
    return trf("cannot be reached: %s", system_error(errno));
}

int16_t default_open_answer(const DriveMap& drives, std::string_view dos_path, std::string* local) {
    LocalPath path;
    if (!resolve_dos_path(drives, dos_path, &path)) {
        local->clear();
        return 1;
    }
    *local = path.Path;
    return path.Exists && is_regular(path.Path) ? 0 : 1;
}
