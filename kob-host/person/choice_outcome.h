// What a choice at the menu came to, for the interactive host's exit code.
//
// When KOB has ended, the interactive host tells how the person's run ended:
// files were chosen and opened (0), the menu was left (130), or a choice
// opened nothing at all (1): a wildcard that matched no file, an empty or
// missing folder, a folder named as a file, a path on no mapped drive. Each
// of those is named in a line, so that the 1 never comes without a word, and
// a choice that opened some files still names the ones that came to nothing.

#ifndef KOB_KOB_HOST_PERSON_CHOICE_OUTCOME_H_
#define KOB_KOB_HOST_PERSON_CHOICE_OUTCOME_H_

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

// The exit code of a choice that opened nothing.
inline constexpr int kExitNothingOpened = 1;

// The words for dos_path (CP932), a folder named as a file: its path and
// how to write it so that its files open (in the locale's encoding).
std::string folder_named_as_file(std::string_view dos_path);

class ChoiceOutcome {
  public:
    // A host_open of dos_path (CP932) was answered; local is the file it
    // resolved to ("" when it resolves to none), folder true when that is a
    // folder. A file that resolves counts as opened, even a missing one,
    // which the editor makes.
    void open(std::string_view dos_path, const std::string& local, bool folder);

    // A host_open of dos_path (CP932) resolved to a file that is not handed
    // on, for the reason why ("is a FIFO, not a regular file").
    void refused(std::string_view dos_path, const std::string& why) { nothing(dos_path, why.c_str()); }

    // A file list of pattern (CP932) was answered with names names.
    void listed(std::string_view pattern, size_t names);

    // The menu was answered: chose true for a choice (Enter), false for
    // anything else (a toggle, a drive move, leaving).
    void menu_answered(bool chose) { chose_ = chose; }

    // True when the last menu answer was a choice and no file came of it.
    bool opened_nothing() const { return chose_ && opened_ == 0; }

    // A line (UTF-8) for each path or pattern that came to nothing; when a
    // choice opened nothing and none was named, one line that says so.
    std::vector<std::string> lines() const;

  private:
    void nothing(std::string_view dos_path, const char* why);
    void nothing_told(const std::string& told);

    bool chose_ = false;
    size_t opened_ = 0;
    std::vector<std::string> lines_;
};

#endif  // KOB_KOB_HOST_PERSON_CHOICE_OUTCOME_H_
