#include "kob-host/run/stop_signal.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

static_assert(sizeof(pid_t) <= sizeof(sig_atomic_t), "a pid must fit what a handler may read");

// Written by the handlers; read by the rest of kob-host.
volatile sig_atomic_t gSignal = 0;     // the first stop signal received
volatile sig_atomic_t gChild = 0;      // the program the signals go on to; 0: none
volatile sig_atomic_t gKillArmed = 0;  // the grace period's alarm is running
sig_atomic_t gHandled[sizeof kStopSignals / sizeof kStopSignals[0]];  // not ignored at start

// Passes sig on to the program and starts the grace period after which the
// alarm kills it.
void pass_on(int sig) {
    pid_t child = gChild;
    if (child <= 0) return;
    kill(child, sig);
    if (!gKillArmed) {
        gKillArmed = 1;
        alarm(kStopGraceSeconds);
    }
}

void on_stop_signal(int sig) {
    int saved = errno;
    if (gSignal == 0) gSignal = sig;
    pass_on(sig);
    errno = saved;
}

void on_grace_over(int) {
    int saved = errno;
    pid_t child = gChild;
    if (child > 0) kill(child, SIGKILL);
    errno = saved;
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
    sigaction(sig, &action, nullptr);
}

sigset_t stop_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kStopSignals) sigaddset(&set, s);
    return set;
}

void release_hold() {
    sigset_t set = stop_set();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void stop_signal_install() {
    for (size_t i = 0; i < sizeof kStopSignals / sizeof kStopSignals[0]; ++i) {
        struct sigaction old = {};
        sigaction(kStopSignals[i], nullptr, &old);
        gHandled[i] = old.sa_handler != SIG_IGN;
        if (gHandled[i]) set_handler(kStopSignals[i], on_stop_signal);
    }
    set_handler(SIGALRM, on_grace_over);
}

int stop_signal() {
    return gSignal;
}

void stop_signal_hold() {
    sigset_t set = stop_set();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void stop_signal_follow(pid_t child) {
    gChild = child;
    if (gSignal != 0) pass_on(gSignal);
    release_hold();
}

void stop_signal_child_defaults() {
    for (size_t i = 0; i < sizeof kStopSignals / sizeof kStopSignals[0]; ++i) {
        if (gHandled[i]) signal(kStopSignals[i], SIG_DFL);
    }
    signal(SIGALRM, SIG_DFL);
    release_hold();
}

void stop_signal_unhold(sigset_t* mask) {
    for (int s : kStopSignals) sigdelset(mask, s);
}

void stop_signal_forget() {
    gChild = 0;
    alarm(0);
    gKillArmed = 0;
}
