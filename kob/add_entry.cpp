#include "kob/add_entry.h"

#include <algorithm>
#include <string_view>

#include "kob-host/drives/drive_map.h"
#include "kob-host/records/cp932.h"
#include "kob-host/records/language.h"
#include "kob-host/records/quoted_word.h"
#include "kob-host/run/definition_copy.h"

namespace {

// The bytes of a name that an entry's path cannot carry, and why: a TAB or
// ';' ends the path, a ',' splits the menu text, a '$' starts a date macro.
// A blank ends the path too; in a file's own name it is written as '?'
// (blank_as_any_character).
struct RefusedByte {
    char Byte;
    const char* Why;  // a message format: the name, then the byte
};
constexpr RefusedByte kRefusedBytes[] = {
    {.Byte = '\t', .Why = "the name %s holds %s, which an entry's path cannot hold"},
    {.Byte = ';', .Why = "the name %s holds %s, which an entry's path cannot hold"},
    {.Byte = ',', .Why = "the name %s holds %s, which an entry's path cannot hold"},
    {.Byte = '$', .Why = "the name %s holds %s, which KOB would read as a date macro ($y, $m, $d...)"},
    {.Byte = ' ', .Why = "the folder name %s holds %s, which an entry's path cannot hold: only a file's own "
                         "name can stand for it with '?'"},
};
// What separates the items of KOB's menu text, where a comment's ',' is
// shown as a blank.
constexpr char kMenuItemSeparator = ',';
// What stands for a blank in a file's own name: the wildcard for any one
// character.
constexpr char kBlankStandIn = '?';
// The names DOS keeps for its devices, with or without an extension.
constexpr std::string_view kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3",
                                              "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
// What stands between the path and the comment: a blank keeps the path's
// last byte from being read as the 'R' marker.
constexpr char kCommentSeparator[] = " ;";

// Only a is folded to upper case, so b must already be upper case, as the names in kDeviceNames
// are.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// Compares what stands before the first dot, so con.txt is tested as con and matches CON; without
// a dot, find gives npos and the whole name is tested.
bool is_device_name(std::string_view name) {
    std::string_view stem = name.substr(0, name.find('.'));
    for (std::string_view device : kDeviceNames) {
        if (same_ignoring_ascii_case(stem, device)) return true;
    }
    return false;
}

// Checks one name of the path; a blank passes in a file's own name
// (file_name true).
bool check_name(std::string_view name, bool file_name, std::string* err) {
    for (const RefusedByte& refused : kRefusedBytes) {
        size_t bad = name.find(refused.Byte);
        if (bad == std::string_view::npos || (refused.Byte == ' ' && file_name)) continue;
        *err = trf(refused.Why, quoted_word(name).c_str(), quoted_word(name.substr(bad, 1)).c_str());
        return false;
    }
    std::string cp932;
    if (!cp932_form_reads_back(name, &cp932)) {
        *err = trf("the name %s has a character CP932 cannot write", quoted_word(name).c_str());
    } else if (!dos_name_of(name, &cp932) || is_device_name(name)) {
        *err = trf("DOS cannot hold the name %s", quoted_word(name).c_str());
    } else {
        return true;
    }
    return false;
}

// Checks that pattern, the DOS path exact (UTF-8) with '?' for each blank
// of its file's name, names that file and no other now, as the host lists
// it when KOB opens the entry. Returns false with a message naming the
// other files it matches, or saying that it matches none.
bool blank_as_any_character(const DriveMap& drives, const std::string& exact, const std::string& pattern,
                            std::string* err) {
    size_t name_start = exact.rfind('\\') + 1;
    std::string cp932_pattern, cp932_exact, cp932_folder;
    utf8_to_cp932(pattern, &cp932_pattern);
    utf8_to_cp932(exact, &cp932_exact);
    utf8_to_cp932(exact.substr(0, name_start), &cp932_folder);
    std::string others;
    bool found = false;
    for (const std::string& listed : list_dos_files(drives, cp932_pattern).Names) {
        std::string other;
        found = found || listed == cp932_exact;
        if (listed == cp932_exact || !cp932_to_utf8(std::string_view(listed).substr(cp932_folder.size()), &other)) {
            continue;
        }
        others += (others.empty() ? "" : ", ") + quoted_word(other);
    }
    std::string name = quoted_word(std::string_view(exact).substr(name_start));
    if (!others.empty()) {
        *err = trf("the name %s holds a blank, which an entry writes as '?' (any one character); but %s names %s "
                   "too: rename one of them, or write the entry with kob --edit",
                   name.c_str(), pattern.c_str(), others.c_str());
    } else if (!found) {
        *err = trf("the name %s holds a blank, which an entry writes as '?' (any one character); but %s names no "
                   "file now: kob adds such an entry only for a file that is there",
                   name.c_str(), pattern.c_str());
    }
    return others.empty() && found;
}

}  // namespace

bool entry_path(const DriveMap& drives, const std::string& local, bool folder, std::string* dos,
                std::string* err) {
    int drive = drive_holding(drives, local);
    if (drive < 0) {
        *err = tr("no mapped drive holds it (give --drive L=DIR)");
        return false;
    }
    const std::string& root = drives.Folders[drive];
    std::string_view rest = std::string_view(local).substr(root == "/" ? 1 : root.size());
    if (rest.starts_with("/")) rest.remove_prefix(1);
    std::string path = std::string(1, static_cast<char>('A' + drive)) + ":\\";
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view name = rest.substr(0, slash);
        if (!check_name(name, slash == std::string_view::npos && !folder, err)) return false;
        path.append(name);
        if (slash == std::string_view::npos) break;
        path += '\\';
        rest.remove_prefix(slash + 1);
    }
    if (folder && path.back() != '\\') path += '\\';
    std::string pattern = path;
    std::replace(pattern.begin(), pattern.end(), ' ', kBlankStandIn);
    std::string cp932;
    utf8_to_cp932(pattern, &cp932);
    if (cp932.size() > kEntryPathMax) {
        *err = trf("its DOS path %s is %zu bytes long; KOB takes at most %zu", pattern.c_str(), cp932.size(),
                   kEntryPathMax);
        return false;
    }
    if (pattern != path && !blank_as_any_character(drives, path, pattern, err)) return false;
    *dos = pattern;
    return true;
}

bool entry_line(const std::string& dos, const std::string& comment, std::string* line, std::string* err) {
    std::string cp932;
    bool control = false;
    for (unsigned char c : comment) control = control || c < ' ' || c == 0x7f;
    if (control) {
        *err = tr("the comment holds a line end or a control character");
    } else if (comment.find(kMenuItemSeparator) != std::string::npos) {
        *err = tr("the comment holds ',', which the menu shows as a blank (',' separates its items); "
                  "write another character");
    } else if (!cp932_form_reads_back(comment, &cp932)) {
        *err = trf("the comment %s has a character CP932 cannot write", quoted_word(comment).c_str());
    } else if (cp932.size() > kEntryCommentMax) {
        *err = trf("the comment is %zu bytes long in CP932; KOB keeps at most %zu", cp932.size(), kEntryCommentMax);
    } else {
        *line = comment.empty() ? dos : dos + kCommentSeparator + comment;
        return true;
    }
    return false;
}

void DefinitionTail::take(std::string_view bytes) {
    if (bytes.empty()) return;
    size_t first_end = first_end_seen_ ? std::string_view::npos : bytes.find('\n');
    if (first_end != std::string_view::npos) {
        first_end_seen_ = true;
        cr_lf_ = first_end > 0 ? bytes[first_end - 1] == '\r' : last_ == '\r';
    }
    empty_ = false;
    last_ = bytes.back();
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        bool whole = end != std::string_view::npos;
        std::string_view piece = bytes.substr(0, whole ? end + 1 : bytes.size());
        bytes.remove_prefix(piece.size());
        if (skipping_ || line_.size() + piece.size() > kMaxDefinitionLine) {
            skipping_ = !whole;
            line_.clear();
        } else if (whole && line_.empty()) {
            judge_.line(piece);
        } else {
            line_.append(piece);
            if (whole) {
                judge_.line(line_);
                line_.clear();
            }
        }
    }
}

bool DefinitionTail::tail(const std::string& line, std::string* bytes, std::string* err) {
    if (!line_.empty()) judge_.line(line_);
    line_.clear();
    std::string text = line;
    if (judge_.reading() == DefinitionReading::Cp932 && !cp932_form_reads_back(line, &text)) {
        *err = tr("the entry has a character CP932 cannot write");
        return false;
    }
    std::string_view line_end = cr_lf_ ? "\r\n" : "\n";
    bytes->clear();
    if (!empty_ && last_ != '\n') bytes->append(line_end);
    bytes->append(text).append(line_end);
    return true;
}

bool append_entry(std::string_view old_bytes, const std::string& line, std::string* new_bytes,
                  std::string* err) {
    DefinitionTail tail;
    tail.take(old_bytes);
    std::string bytes;
    if (!tail.tail(line, &bytes, err)) return false;
    *new_bytes = std::string(old_bytes) + bytes;
    return true;
}
