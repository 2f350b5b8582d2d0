/*
 * Turns DOS paths, written in CP932, into local paths below the folder mapped to each drive, and
 * answers file-open and file-list requests from that. resolve_dos_path does the core work: it
 * takes off the drive, splits the rest and walks down one component at a time, accepting a name
 * that differs in ASCII case. list_dos_files resolves the folder part of a pattern and filters
 * that folder's names; default_open_answer resolves a whole path and checks what is there.
 */
#include "kob-host/drive_paths.h"

#include <sys/stat.h>

#include <algorithm>

#include "kob-host/cp932.h"
#include "kob-host/folder_index.h"

namespace {

// A DOS path taken apart: its drive (-1 when it names none) and the text
// after the drive, whose components separators divide.
struct DosPathParts {
    int Drive = -1;
    std::string_view Rest;
};

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A drive needs an ASCII letter before the ':', so "c:\DOC" gives drive 2 and "\DOC", while "DOC"
// keeps -1 and its whole text.
DosPathParts split_drive(std::string_view path) {
    DosPathParts parts;
    if (path.size() >= 2 && path[1] == ':' && is_ascii_letter(path[0])) {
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
    // The text after the last separator is kept even when empty: "\DOC\" gives "", "DOC" and "".
    // The resolver skips the empty ones.
    out.push_back(rest.substr(start));
    return out;
}

// Where the folder part of a path ends: after its last separator, else after
// its drive.
size_t folder_part_length(std::string_view path) {
    // Starting at 2 keeps the drive in the folder part: "D:*.*" is cut at 2, "C:\SRC\*.C" at 7.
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

bool is_folder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name in folder that wanted stands for: itself when it exists, else one
// that differs from it only in ASCII case, else "".
std::string find_name(const std::string& folder, const std::string& wanted) {
    return path_exists(folder_join(folder, wanted)) ? wanted : folder_find_ignoring_case(folder, wanted);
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

}  // namespace

// On false, *out is left untouched. A last name that does not exist still resolves, with Exists
// false, so a file to be created gets a local path.
bool resolve_dos_path(const DriveMap& drives, std::string_view dos_path, LocalPath* out) {
    DosPathParts parts = split_drive(dos_path);
    int drive = parts.Drive >= 0 ? parts.Drive : drives.Current;
    if (drive >= kDriveLetters || drives.Folders[drive].empty()) return false;
    std::vector<std::string_view> components = split_components(parts.Rest);
    // A stack of the folders walked so far. ".." pops the top but leaves the drive's own folder at
    // the bottom, so "D:\..\MEMO.TXT" is still looked up in D's folder.
    std::vector<std::string> folders = {drives.Folders[drive]};
    bool missing = false;
    for (std::string_view component : components) {
        // Comes before the test of missing, so "C:\DOC\NEW\" still resolves when NEW does not
        // exist; "C:\DOC\NEW\.." does not.
        if (component.empty() || component == ".") continue;
        if (missing) return false;  // a folder on the way does not exist
        if (component == "..") {
            if (folders.size() > 1) folders.pop_back();
            continue;
        }
        std::string wanted;
        // The parent must be a folder before a name is sought in it: "C:\TOP.TXT\X" stops here at
        // the file.
        if (!cp932_to_utf8(component, &wanted) || !is_folder(folders.back())) return false;
        std::string found = find_name(folders.back(), wanted);
        missing = found.empty();
        folders.push_back(folder_join(folders.back(), missing ? wanted : found));
    }
    out->Path = folders.back();
    out->Exists = !missing && path_exists(out->Path);
    return true;
}

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    // A case of its own, because the loop below would demand a dot and turn down "README".
    if (pattern == "*.*") return true;
    std::vector<std::string_view> p = cp932_chars(pattern);
    std::vector<std::string_view> n = cp932_chars(name);
    size_t pi = 0, ni = 0;
    // star is the last '*' met and resume the name position its retry starts from. On a mismatch
    // the '*' swallows one more character: "*AB" on "AAB" fails at the second 'A', resume goes
    // from 0 to 1, and "AB" then matches.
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

std::vector<std::string> list_dos_files(const DriveMap& drives, std::string_view pattern) {
    std::vector<std::string> out;
    size_t folder_length = folder_part_length(pattern);
    std::string_view folder_part = pattern.substr(0, folder_length);
    std::string_view last = pattern.substr(folder_length);
    LocalPath folder;
    if (!resolve_dos_path(drives, folder_part, &folder) || !folder.Exists) return out;
    for (const std::string& name : folder_names(folder.Path)) {
        std::string cp932;
        if (!is_regular(folder_join(folder.Path, name)) || !utf8_to_cp932(name, &cp932)) continue;
        // The folder part goes back as the caller wrote it and the name as the disk has it:
        // "c:\src\*.c" lists "c:\src\a.c".
        if (dos_wildcard_match(last, cp932)) out.push_back(std::string(folder_part) + cp932);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Returns 0 for an existing regular file, else 1. A 1 may still come with a path in *local, for a
// new file or a folder; *local is empty when the path does not resolve.
int16_t default_open_answer(const DriveMap& drives, std::string_view dos_path, std::string* local) {
    LocalPath path;
    if (!resolve_dos_path(drives, dos_path, &path)) {
        local->clear();
        return 1;
    }
    *local = path.Path;
    return path.Exists && is_regular(path.Path) ? 0 : 1;
}
