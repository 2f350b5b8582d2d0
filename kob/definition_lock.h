// The lock that orders kob's changes to one definition file, so that changes
// made at once follow one another instead of overwriting one another.

#ifndef KOB_KOB_DEFINITION_LOCK_H_
#define KOB_KOB_DEFINITION_LOCK_H_

#include <string>

// The longest kob waits for another kob's change to the same file.
inline constexpr int kLockWaitMs = 10 * 1000;

// The lock of one definition file: flock on "FILE.lock" beside it, which the
// kernel drops when its holder ends, however it ends. The holder removes the
// lock file when it lets go, and a taker holds the lock only once the name
// still names the file it locked, so that a removed lock file is never held
// by two. Only those who may write the definition file may open its lock
// file (its mode gives the others nothing), so that no one else can keep
// the lock from its owner.
class DefinitionLock {
  public:
    DefinitionLock() = default;
    DefinitionLock(const DefinitionLock&) = delete;
    DefinitionLock& operator=(const DefinitionLock&) = delete;
    ~DefinitionLock() { release(); }

    // Takes the lock of the definition file at target (absolute, no link),
    // waiting at most wait_ms for its holder. Returns false with a message
    // when the wait runs out or the lock file cannot be used (a link, not a
    // regular file, a folder kob cannot write).
    bool take(const std::string& target, int wait_ms, std::string* err);

    // Lets the lock go, removing its file. Nothing when it is not held.
    void release();

  private:
    std::string path_;  // the lock file
    int fd_ = -1;       // its descriptor while the lock is held
};

#endif  // KOB_KOB_DEFINITION_LOCK_H_
