// The run's own folder, held by descriptor and locked while the run lasts.
//
// The folder is made private (mode 0700) in the parent folder
// (parent_folder.h) under the name "kob-PID-XXXXXX", PID the owning
// kob-host's. kob-host holds it, and the folder it is in, by descriptor:
// what it makes, reads and removes there it reaches through them, never
// following a link, so a folder renamed or swapped for another during the
// run never sends it elsewhere. The run holds a lock (flock) on its folder
// while it lasts; that lock, not a pid, tells a live run's folder from a
// stale one (stale_sweep.h), so a run in another pid namespace is never
// swept. The lock goes with the folder's descriptor.

#ifndef KOB_KOB_HOST_RUN_HELD_FOLDER_H_
#define KOB_KOB_HOST_RUN_HELD_FOLDER_H_

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

// A run folder's name: the prefix, the owner's pid, and mkdtemp's letters.
inline constexpr char kRunFolderPrefix[] = "kob-";
inline constexpr char kRunFolderLetters[] = "-XXXXXX";

// How a run folder is opened: as a folder, never through a link.
inline constexpr int kRunFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// True when name in the folder parent is still the folder that st
// describes.
bool folder_still_there(int parent, const char* name, const struct stat& st);

// One run folder: made, held by descriptor and locked, and removed, as above.
class HeldFolder {
  public:
    HeldFolder() = default;
    // Closes the descriptors, which lets the lock go; the folder itself is
    // removed by remove().
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Makes the folder, having swept the stale ones beside it, locks it and
    // holds it by descriptor. Returns false with a message naming the
    // folder at fault.
    bool make(std::string* err);

    // The folder's descriptor, -1 before make() succeeded.
    int fd() const { return fd_; }

    // Its path, for the program's argument zero. REQUIRES: make() succeeded.
    const std::string& path() const { return path_; }

    // Removes the file name from the folder, if it is there. Safe from a
    // signal handler.
    void unlink(const char* name) const;

    // Removes the folder when its name still names it; it must be emptied
    // first. Safe to call more than once, and from a signal handler.
    void remove() const;

  private:
    int parent_fd_ = -1;     // the folder the run folder is in
    int fd_ = -1;            // the run folder, locked while the run lasts
    struct stat stat_ = {};  // the run folder's, to know it again
    std::string name_;       // the run folder's name in its parent
    std::string path_;       // its path
};

#endif  // KOB_KOB_HOST_RUN_HELD_FOLDER_H_
