#include "kob-host/person/choice_outcome.h"

#include "kob-host/records/cp932.h"
#include "kob-host/records/language.h"
#include "kob_texts.h"

namespace {

// dos_path (CP932) as a line shows it: UTF-8, with '?' for a byte that does
// not decode and for a control character, which would reach the terminal
// as it stands.
std::string shown_path(std::string_view dos_path) {
    std::string shown;
    cp932_decode(
        dos_path, [&](std::string_view utf8) { shown += utf8; }, [&](uint8_t) { shown += '?'; });
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < ' ' || c == '\x7f') c = '?';
    }
    return shown;
}

}  // namespace

std::string folder_named_as_file(std::string_view dos_path) {
    std::string shown = shown_path(dos_path);
    return shown + " " + trf(kTextTermFolderNotFile, shown.c_str());
}

void ChoiceOutcome::open(std::string_view dos_path, const std::string& local, bool folder) {
    if (local.empty()) return nothing(dos_path, tr(kTextTermNoMappedDrive));
    if (folder) return nothing_told(folder_named_as_file(dos_path));
    ++opened_;
}

void ChoiceOutcome::listed(std::string_view pattern, size_t names) {
    if (names == 0) nothing(pattern, tr(kTextTermMatchedNoFile));
}

void ChoiceOutcome::nothing(std::string_view dos_path, const char* why) {
    nothing_told(shown_path(dos_path) + " " + why);
}

void ChoiceOutcome::nothing_told(const std::string& told) { lines_.push_back(tr(kTextTermNothingToOpen) + told); }

std::vector<std::string> ChoiceOutcome::lines() const {
    if (lines_.empty() && opened_nothing()) return {tr(kTextTermChoseNoFile)};
    return lines_;
}
