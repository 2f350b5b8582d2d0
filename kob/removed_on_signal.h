// The files a stop signal removes: kob's new definition file and the lock
// file it holds.
//
// A stop signal (SIGTERM, SIGINT, SIGHUP) ends kob at any moment; the new
// file and the lock file it holds go first. Their names are kept where the
// handler can reach them, while they exist; each is set and cleared with the
// signals held back, so that the handler never sees half a name, nor removes
// a name that has gone on to name another's file. The handler then ends kob
// of the signal, as it would have ended. A signal that kob was started with
// ignored (nohup) stays ignored.

#ifndef KOB_KOB_REMOVED_ON_SIGNAL_H_
#define KOB_KOB_REMOVED_ON_SIGNAL_H_

#include <signal.h>

#include <string>

// The files kept for the handler, one of each at a time.
enum RemovedOnSignal { kNewFileSlot, kLockFileSlot, kRemovedSlots };

// Holds the stop signals back while it lives.
class StopSignalsHeld {
  public:
    StopSignalsHeld();
    ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

  private:
    sigset_t old_;
};

// Has a stop signal remove the file at path, installing the handler the
// first time. A path too long to keep is not kept.
// REQUIRES: the stop signals are held back.
void remove_on_signal(RemovedOnSignal slot, const std::string& path);

// Has a stop signal leave the file of slot alone.
// REQUIRES: the stop signals are held back.
void keep_on_signal(RemovedOnSignal slot);

#endif  // KOB_KOB_REMOVED_ON_SIGNAL_H_
