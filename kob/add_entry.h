// kob --add: one entry line for a file, appended to the definition file.
//
// The entry is the file's absolute path in DOS form, on the mapped drive
// whose folder holds it ("/home/you/notes.txt" is "C:\home\you\notes.txt"
// while C: is /), then " ;" and the comment when there is one. It is written
// in the definition file's own encoding (a CP932 file gets CP932, any other
// UTF-8) and with its own line end (the first line's: CR LF or LF), after
// every byte the file already holds. A blank in the file's own name is
// written as '?', the wildcard for any one character, when that pattern
// names this file and no other in its folder now. Any other path an entry
// line cannot carry is refused whole: a blank elsewhere, a TAB, ';' or ','
// (they end the path or split the menu), a '$' (a date macro), a character
// CP932 cannot write, a name DOS cannot hold, or more than the 79 bytes KOB
// takes.

#ifndef KOB_KOB_ADD_ENTRY_H_
#define KOB_KOB_ADD_ENTRY_H_

#include <string>
#include <string_view>

#include "kob-host/drives/drive_paths.h"
#include "kob-host/run/definition_copy.h"

// The longest path an entry may have, as KOB takes it: 79 bytes, the
// drive's "C:" included (what fits KOB's 80-byte item title).
inline constexpr size_t kEntryPathMax = 79;
// The longest comment KOB keeps whole: 127 bytes (its 128-byte buffer).
inline constexpr size_t kEntryCommentMax = 127;

// The DOS form (UTF-8) of the local absolute path, which holds no "." or
// ".." components: the drive of drive_holding(), '\' between the names, a
// closing '\' for a folder, and '?' for each blank of a file's name (the
// file's folder is looked at for the other files that pattern names).
// Returns false with a message naming the fault (the caller names the path).
bool entry_path(const DriveMap& drives, const std::string& local, bool folder, std::string* dos,
                std::string* err);

// The entry line (UTF-8, without its line end) for a DOS path and comment.
// Returns false with a message when the comment can't be one: a line end or
// control character, a ',' (which the menu would show as a blank), a
// character CP932 cannot write, more than 127 bytes.
bool entry_line(const std::string& dos, const std::string& comment, std::string* line, std::string* err);

// What appending a line needs to know of a definition file, learnt from its
// bytes as they stream past in pieces of any size, so that a file of any
// length is changed in constant memory: its reading (judged line by line,
// as kob-host judges it; a line longer than kMaxDefinitionLine is not
// judged, as kob-host leaves it out), its first line's end, and whether its
// last line has one.
class DefinitionTail {
  public:
    // Takes the file's next bytes.
    void take(std::string_view bytes);

    // The bytes that append line (UTF-8, without its line end) to the bytes
    // taken: a line end first when the last line has none, then the line in
    // the file's encoding and with its line end. Returns false with a
    // message when the line has no form in the file's encoding.
    bool tail(const std::string& line, std::string* bytes, std::string* err);

  private:
    ReadingJudge judge_;
    std::string line_;            // the line being gathered, while it fits
    bool skipping_ = false;       // within a line too long to be judged
    bool first_end_seen_ = false;  // the first line's end has gone past
    bool cr_lf_ = false;          // the first line ends in CR LF
    bool empty_ = true;           // no byte yet
    char last_ = '\0';            // the last byte taken
};

// The definition file's bytes with line appended, as DefinitionTail appends
// it to a file that streams.
bool append_entry(std::string_view old_bytes, const std::string& line, std::string* new_bytes,
                  std::string* err);

#endif  // KOB_KOB_ADD_ENTRY_H_
