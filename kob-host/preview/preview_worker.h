// The preview made beside the menu, never in its way.
//
// Listing a folder of 50,000 files takes a good part of a second, and a
// file may lie on a slow disk. So the preview is made on a thread of its
// own while the person moves the cursor: the view asks for the entry under
// the cursor and goes back to its keys; a new request supersedes the one
// in hand, which stops at its next step; the view is woken through
// ready_fd() when the preview it asked for last is done, and takes it.
//
// How the view uses it, within one showing of the menu:
//   PreviewWorker worker(limits);          // once, with the pane's size
//   worker.ask(drives, request, preview_local_time(time(nullptr)));
//   ... poll ready_fd() beside the keyboard; when it is readable:
//   if (std::optional<EntryPreview> p = worker.take()) draw it;
//   ... before the menu's answer goes back to KOB:
//   worker.hold();
// The drives keep the names of the folders they read for every caller
// (drives/folder_index.h), so nothing else may resolve a DOS path while
// the worker runs: hold() waits until it is idle, and the host answers KOB
// only after it.

#ifndef KOB_KOB_HOST_PREVIEW_PREVIEW_WORKER_H_
#define KOB_KOB_HOST_PREVIEW_PREVIEW_WORKER_H_

#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "kob-host/preview/entry_preview.h"

class PreviewWorker {
  public:
    // Starts the thread, with every signal blocked in it, so that signals
    // still reach the thread that waits for keys. limits holds for every
    // preview the worker makes.
    explicit PreviewWorker(const PreviewLimits& limits);

    // Stops the preview in hand and the thread.
    ~PreviewWorker();

    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    // False, with a message in *err (in the person's language, UTF-8), when
    // the worker could not start: the view then shows no preview.
    bool started(std::string* err) const;

    // Asks for the preview of request on a copy of drives at the time now.
    // Returns at once; a request still in hand stops at its next step and
    // its preview is never given.
    void ask(const DriveMap& drives, const PreviewRequest& request, const PlatformTime& now);

    // Changes the limits for the requests asked from now on (after a resize).
    void set_limits(const PreviewLimits& limits);

    // The preview of the last request, once it is done, and only once; none
    // while it is being made. Empties ready_fd().
    std::optional<EntryPreview> take();

    // A descriptor that is readable while a preview waits to be taken.
    int ready_fd() const { return ready_fd_; }

    // Drops the request in hand and waits until the thread is idle; it
    // stays idle until the next ask().
    void hold();

  private:
    struct Job {
        DriveMap Drives;
        PreviewRequest Request;
        PlatformTime Now;
        PreviewLimits Limits;
        uint64_t Id;
    };

    void run();
    void signal_ready();
    void drain_ready();

    std::mutex mutex_;
    std::condition_variable wake_;          // a job, or the end
    std::condition_variable idle_;          // the thread has finished a job
    std::optional<Job> next_;               // the job waiting to be taken up
    std::optional<EntryPreview> done_;      // the preview of the last request, not yet taken
    PreviewLimits limits_;
    uint64_t asked_ = 0;                    // the id of the last request
    bool busy_ = false;                     // the thread is making a preview
    bool quit_ = false;
    bool signalled_ = false;                // ready_fd_ was written since it was last read
    std::atomic<bool> cancel_{false};       // the preview in hand is superseded
    int ready_fd_ = -1;
    std::string error_;
    std::thread thread_;
};

#endif  // KOB_KOB_HOST_PREVIEW_PREVIEW_WORKER_H_
