// The folder that a run folder goes in.
//
// KOB takes a definition path of at most 79 bytes, so the run folder sits in
// a short temporary folder: $XDG_RUNTIME_DIR (the user's own, cleared at
// logout), else $TMPDIR, each only when it is absolute, at most
// kMaxParentFolder bytes long, and this user's with nobody else allowed to
// write to it (as ssh-agent and systemd ask of theirs), else /tmp, whose
// sticky bit keeps others from renaming or removing what we make there.

#ifndef KOB_KOB_HOST_RUN_PARENT_FOLDER_H_
#define KOB_KOB_HOST_RUN_PARENT_FOLDER_H_

#include <stddef.h>

#include <string>

// The longest $XDG_RUNTIME_DIR or $TMPDIR taken: it leaves room, within
// KOB's 79 bytes, for the run's own folder and any usual program name.
inline constexpr size_t kMaxParentFolder = 32;

// Opens the folder that the run folder goes in, as above, and names its
// path in *path. Returns its descriptor, or -1 with errno when even /tmp
// cannot be opened.
int open_parent_folder(std::string* path);

#endif  // KOB_KOB_HOST_RUN_PARENT_FOLDER_H_
