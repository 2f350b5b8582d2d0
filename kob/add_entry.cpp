#include "kob/add_entry.h"

#include <string_view>

#include "kob-host/drives/drive_map.h"
#include "kob-host/records/cp932.h"
#include "kob-host/records/language.h"
#include "kob-host/records/quoted_word.h"
#include "kob-host/run/definition_copy.h"

namespace {

// The bytes that an entry line's path cannot hold: a blank, TAB or ';' ends
// the path, a ',' splits the menu text, a '$' starts a date macro.
constexpr std::string_view kNotInEntryPath = " \t;,$";
// The names DOS keeps for its devices, with or without an extension.
constexpr std::string_view kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3",
                                              "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
// What stands between the path and the comment: a blank keeps the path's
// last byte from being read as the 'R' marker.
constexpr char kCommentSeparator[] = " ;";

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

bool is_device_name(std::string_view name) {
    std::string_view stem = name.substr(0, name.find('.'));
    for (std::string_view device : kDeviceNames) {
        if (same_ignoring_ascii_case(stem, device)) return true;
    }
    return false;
}

// Checks one name of the path.
bool check_name(std::string_view name, std::string* err) {
    size_t bad = name.find_first_of(kNotInEntryPath);
    std::string cp932;
    if (bad != std::string_view::npos) {
        *err = trf("the name %s holds %s, which an entry's path cannot hold", quoted_word(name).c_str(),
                   quoted_word(name.substr(bad, 1)).c_str());
    } else if (!cp932_form_reads_back(name, &cp932)) {
        *err = trf("the name %s has a character CP932 cannot write", quoted_word(name).c_str());
    } else if (!dos_name_of(name, &cp932) || is_device_name(name)) {
        *err = trf("DOS cannot hold the name %s", quoted_word(name).c_str());
    } else {
        return true;
    }
    return false;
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
        if (!check_name(name, err)) return false;
        path.append(name);
        if (slash == std::string_view::npos) break;
        path += '\\';
        rest.remove_prefix(slash + 1);
    }
    if (folder && path.back() != '\\') path += '\\';
    std::string cp932;
    utf8_to_cp932(path, &cp932);
    if (cp932.size() > kEntryPathMax) {
        *err = trf("its DOS path %s is %zu bytes long; KOB takes at most %zu", path.c_str(), cp932.size(),
                   kEntryPathMax);
        return false;
    }
    *dos = path;
    return true;
}

bool entry_line(const std::string& dos, const std::string& comment, std::string* line, std::string* err) {
    std::string cp932;
    bool control = false;
    for (unsigned char c : comment) control = control || c < ' ' || c == 0x7f;
    if (control) {
        *err = tr("the comment holds a line end or a control character");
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
