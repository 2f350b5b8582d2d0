// A private folder for one run of KOB on a definition file that lies
// anywhere.
//
// KOB finds its definition file by its own argument zero, and takes only a
// short path. So for --definition kob-host makes a folder of its own for the
// run (held_folder.h), in a short private folder (parent_folder.h), that
// holds the program's name, a link to the program, beside the definition
// file KOB derives from it, and runs the program under argument zero naming
// it there: the length of the person's own path then no longer matters. The
// definition file there is a link to the person's file, so KOB sees every
// change to it at the next showing; a file KOB cannot read as it is (UTF-8,
// see definition_copy.h) is instead a CP932 copy of it, made afresh at each
// start, and one that comes down a pipe ("<(...)") is read once and kept
// there. When the person's file changes during the run, refresh() places it
// afresh (judged anew: an ASCII file that gains a UTF-8 line is copied from
// then on). Only regular files are read: a device or a FIFO is refused at
// once. The folder and what it holds are removed when the run is over; a run
// killed outright leaves its folder, and the next run removes the folders of
// this user's that no run holds (stale_sweep.h).

#ifndef KOB_KOB_HOST_RUN_RUN_FOLDER_H_
#define KOB_KOB_HOST_RUN_RUN_FOLDER_H_

#include <stdint.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "kob-host/run/definition_copy.h"
#include "kob-host/run/held_folder.h"

class RunFolder {
  public:
    RunFolder() = default;
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // Makes the folder for the program at program_path and the person's
    // definition file at definition (relative to working_folder unless it
    // is absolute). Returns false with a message naming the file at fault;
    // lines left out of a UTF-8 file's copy are listed in *left_out.
    bool make(const std::string& program_path, const std::string& definition,
              const std::string& working_folder, std::vector<LeftOutLine>* left_out, std::string* err);

    // True when make() failed because the person's definition file cannot
    // be read: there is none, or it is a folder, a FIFO or a device.
    bool definition_unread() const { return unread_; }

    // The argument zero to run the program under. REQUIRES: make() succeeded.
    const std::string& argument_zero() const { return argument_zero_; }

    // The definition file KOB reads there. REQUIRES: make() succeeded.
    const std::string& definition_path() const { return definition_path_; }

    // Places the definition afresh when the person's file has changed
    // since it was last placed (another file now at its path, or other
    // contents), as make() placed it, so that KOB's next reading sees the
    // change; a file that went away, or can no longer be read, is removed
    // from the folder too (its message in *err). Returns true when it placed
    // or removed it, with the lines left out of the new copy in *left_out.
    // Nothing changes for a piped definition.
    bool refresh(std::vector<LeftOutLine>* left_out, std::string* err);

    // Removes what was made; safe to call more than once, and from a
    // signal handler.
    void remove();

  private:
    bool place_definition(const std::string& source, std::vector<LeftOutLine>* left_out, std::string* err);
    // Keeps what the pipe fd brings in the folder, then places that.
    bool keep_piped(int fd, const std::string& source, std::vector<LeftOutLine>* left_out, std::string* err);
    // Places the first size bytes of the regular file fd at source: a link
    // to it when KOB can read it as it is, else the CP932 copy.
    bool place_regular(int fd, const std::string& source, uint64_t size, std::vector<LeftOutLine>* left_out,
                       std::string* err);
    // Renames what was placed under the new name over the definition.
    bool rename_into_place(std::string* err);
    // Writes the copy of the first size bytes of fd in reading under the
    // new name, giving each run of lines to judge too (when not null).
    bool copy_lines(int fd, const std::string& source, uint64_t size, DefinitionReading reading, ReadingJudge* judge,
                    std::vector<LeftOutLine>* left_out, std::string* err);

    HeldFolder folder_;            // the run folder, locked while the run lasts
    std::string program_name_;     // the link to the program, in the folder
    std::string definition_name_;  // the definition KOB reads, in the folder
    std::string argument_zero_;
    std::string definition_path_;
    std::string source_;             // the person's file, "" when piped
    struct stat source_stat_ = {};   // its stat when it was last placed
    bool unread_ = false;            // see definition_unread
    bool gone_ = false;              // it could not be placed when last tried
};

// Names the lines of the definition file at path that KOB, reading it as
// it is, will leave out (as make() names them for a file it places). A file
// that cannot be read gives none: KOB tells that itself.
void note_lines_kob_leaves_out_of(const std::string& path, std::vector<LeftOutLine>* left_out);

// Makes a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) remove the
// folder of the run in progress before kob-host dies of it. Call once.
void run_folder_remove_on_crash();

#endif  // KOB_KOB_HOST_RUN_RUN_FOLDER_H_
