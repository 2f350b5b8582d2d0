/*
 * Counts the opens that led to a file and keeps a printable line for each path or pattern that led
 * to none, which lines() hands back.
 */
#include "kob-host/person/choice_outcome.h"

#include "kob-host/records/cp932.h"
#include "kob-host/records/language.h"
#include "kob_texts.h"

void ChoiceOutcome::open(std::string_view dos_path, const std::string& local, bool folder) {
    if (local.empty()) return nothing(dos_path, tr(kTextTermNoMappedDrive));
    if (folder) return nothing(dos_path, tr(kTextTermFolderNotFile));
    ++opened_;
}

void ChoiceOutcome::listed(std::string_view pattern, size_t names) {
    if (names == 0) nothing(pattern, tr(kTextTermMatchedNoFile));
}

void ChoiceOutcome::nothing(std::string_view dos_path, const char* why) {
    std::string shown;
    cp932_decode(
        dos_path, [&](std::string_view utf8) { shown += utf8; }, [&](uint8_t) { shown += '?'; });
    // A control character would reach the terminal as it stands.
    for (char& c : shown) {
        // The cast keeps UTF-8 bytes from 0x80 up out of this test: where char is signed they are
        // negative, would count as below ' ' and turn into '?'.
        if (static_cast<unsigned char>(c) < ' ' || c == '\x7f') c = '?';
    }
    lines_.push_back(tr(kTextTermNothingToOpen) + shown + " " + why);
}

std::vector<std::string> ChoiceOutcome::lines() const {
    if (lines_.empty() && opened_nothing()) return {tr(kTextTermChoseNoFile)};
    return lines_;
}
