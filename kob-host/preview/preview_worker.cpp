#include "kob-host/preview/preview_worker.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <system_error>

#include "kob-host/records/language.h"

PreviewWorker::PreviewWorker(const PreviewLimits& limits) : limits_(limits) {
    ready_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (ready_fd_ < 0) {
        error_ = strerror(errno);
        return;
    }
    // The thread inherits the mask it is started with.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        thread_ = std::thread(&PreviewWorker::run, this);
    } catch (const std::system_error& e) {
        error_ = e.what();
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

PreviewWorker::~PreviewWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        cancel_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (ready_fd_ >= 0) close(ready_fd_);
}

bool PreviewWorker::started(std::string* err) const {
    if (error_.empty()) return true;
    // The pane draws UTF-8; the reason, like the message, is in the locale's
    // encoding.
    *err = locale_to_utf8(trf("cannot start the preview: %s", error_.c_str()));
    return false;
}

void PreviewWorker::ask(const DriveMap& drives, const PreviewRequest& request, const PlatformTime& now) {
    std::lock_guard<std::mutex> lock(mutex_);
    next_ = Job{.Drives = drives, .Request = request, .Now = now, .Limits = limits_, .Id = ++asked_};
    done_.reset();
    drain_ready();
    // Stops the preview in hand; the thread clears it as it takes this one.
    cancel_ = true;
    wake_.notify_one();
}

void PreviewWorker::set_limits(const PreviewLimits& limits) {
    std::lock_guard<std::mutex> lock(mutex_);
    limits_ = limits;
}

std::optional<EntryPreview> PreviewWorker::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    drain_ready();
    std::optional<EntryPreview> out = std::move(done_);
    done_.reset();
    return out;
}

void PreviewWorker::hold() {
    std::unique_lock<std::mutex> lock(mutex_);
    next_.reset();
    ++asked_;  // whatever the thread has in hand is given to no one
    cancel_ = true;
    idle_.wait(lock, [&] { return !busy_; });
    done_.reset();
    drain_ready();
}

void PreviewWorker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || next_.has_value(); });
        if (quit_) return;
        Job job = std::move(*next_);
        next_.reset();
        busy_ = true;
        cancel_ = false;
        lock.unlock();
        EntryPreview preview = preview_entry(job.Drives, job.Request, job.Now, job.Limits, &cancel_);
        lock.lock();
        busy_ = false;
        if (job.Id == asked_ && preview.Kind != PreviewKind::Cancelled) {
            done_ = std::move(preview);
            signal_ready();
        }
        idle_.notify_all();
    }
}

// The eventfd's counter goes up by one a preview and is read back to 0 as
// it is taken: it never comes near overflowing, so a write cannot fail.
// It is read only when a preview was signalled since, so that a request
// costs no read of an empty counter.
void PreviewWorker::signal_ready() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(ready_fd_, &one, sizeof one);
    signalled_ = true;
}

void PreviewWorker::drain_ready() {
    if (!signalled_) return;
    uint64_t count;
    [[maybe_unused]] ssize_t n = read(ready_fd_, &count, sizeof count);
    signalled_ = false;
}
