/*
 * Keeps a fixed table of paths, armed by remove_on_signal and disarmed by keep_on_signal, which
 * the handler walks without a lock to unlink each armed file before the process ends.
 */
#include "kob/removed_on_signal.h"

#include <limits.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

char g_removed_on_signal[kRemovedSlots][PATH_MAX];
volatile sig_atomic_t g_removed_armed[kRemovedSlots];

void on_stop_signal(int number) {
    for (int slot = 0; slot < kRemovedSlots; ++slot) {
        if (g_removed_armed[slot]) unlink(g_removed_on_signal[slot]);
    }
    // The signal is blocked while its handler runs, so the raise stays pending and the default
    // action ends the process once the handler returns.
    signal(number, SIG_DFL);
    raise(number);
}

// Installs the handler once, leaving a signal that kob was started with
// ignored (nohup) ignored.
void catch_stop_signals() {
    static bool caught = false;
    if (caught) return;
    caught = true;
    for (int number : kStopSignals) {
        struct sigaction old = {};
        if (sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = on_stop_signal;
        sigemptyset(&action.sa_mask);
        for (int other : kStopSignals) sigaddset(&action.sa_mask, other);
        sigaction(number, &action, nullptr);
    }
}

}  // namespace

StopSignalsHeld::StopSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : kStopSignals) sigaddset(&set, number);
    sigprocmask(SIG_BLOCK, &set, &old_);
}

void remove_on_signal(RemovedOnSignal slot, const std::string& path) {
    catch_stop_signals();
    // A path of exactly PATH_MAX bytes is refused too, as its terminator would not fit; the slot
    // then stays as it was.
    if (path.size() >= sizeof g_removed_on_signal[slot]) return;
    memcpy(g_removed_on_signal[slot], path.c_str(), path.size() + 1);
    g_removed_armed[slot] = 1;
}

void keep_on_signal(RemovedOnSignal slot) { g_removed_armed[slot] = 0; }
