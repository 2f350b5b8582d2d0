// kob's changes to the person's definition file: the starter it writes and
// the lines --add appends, made so that nothing is lost and no one else's
// file is changed.
//
// Every change holds the file's lock (DefinitionLock) from its first read to
// its last write, so that changes made at once follow one another instead
// of overwriting one another. A line is appended by writing a new file
// beside the old one, streamed in constant memory with the line at its end,
// and renaming it over the old one, so that a crash leaves the old file or
// the new one. The new file takes the old one's owner, group and mode, and
// is removed however kob ends short of the rename: at once on SIGTERM,
// SIGINT or SIGHUP, and by the next change of the file after a kill. A file
// the change would harm is refused: one that is read-only, one with other
// names (hard links), a link to nothing.

#ifndef KOB_KOB_DEFINITION_CHANGE_H_
#define KOB_KOB_DEFINITION_CHANGE_H_

#include <string>

#include "kob/definition_lock.h"

// The mode a new definition file is made with, less the umask: what every
// program's new files get.
inline constexpr unsigned kNewDefinitionMode = 0666;

// The file that the definition path names, as an absolute path: the file a
// link names, every link on the way followed. A path with no file yet is
// made absolute against the working folder, after the folders on the way to
// it are made, as the file is about to be written. Returns false with a
// message for a link to nothing, or a path that cannot be looked at.
bool definition_target(const std::string& path, std::string* target, std::string* err);

// Writes the starter definition (command_line.h) at target, a path from
// definition_target(), under the file's lock. A file that is there by then
// is kept as it is. Returns false with a message when it cannot be written.
bool write_starter(const std::string& target, std::string* err);

// Appends the entry line (UTF-8, without its line end) to the definition
// file at target, a path from definition_target(), as add_entry.h says, or
// writes the starter with the entry when there is no file. added is what
// the entry was made from, for a message. Returns false with a message when
// the file is refused or cannot be read or written; the file is then as it
// was.
bool add_to_definition(const std::string& target, const std::string& entry, const std::string& added,
                       std::string* err);

#endif  // KOB_KOB_DEFINITION_CHANGE_H_
