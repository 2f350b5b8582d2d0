#include "kob-host/run/stop_signal.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2};

static_assert(sizeof(pid_t) <= sizeof(sig_atomic_t), "a pid must fit what a handler may read");

// Written by the handlers; read by the rest of kob-host.
volatile sig_atomic_t FirstSignal = 0;  // the first stop signal received
volatile sig_atomic_t Child = 0;        // the program the signals go on to; 0: none
volatile sig_atomic_t KillArmed = 0;    // the grace period's alarm is running
sig_atomic_t Handled[sizeof kStopSignals / sizeof kStopSignals[0]];  // not ignored at start

// Passes sig on to the program and starts the grace period after which the
// alarm kills it.
void pass_on(int sig) {
    pid_t child = Child;
    if (child <= 0) return;
    kill(child, sig);
    if (!KillArmed) {
        KillArmed = 1;
        alarm(kStopGraceSeconds);
    }
}

void on_stop_signal(int sig) {
    int saved = errno;
    if (FirstSignal == 0) FirstSignal = sig;
    pass_on(sig);
    errno = saved;
}

void on_grace_over(int) {
    int saved = errno;
    pid_t child = Child;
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
        Handled[i] = old.sa_handler != SIG_IGN;
        if (Handled[i]) set_handler(kStopSignals[i], on_stop_signal);
    }
    set_handler(SIGALRM, on_grace_over);
}

int stop_signal() {
    return FirstSignal;
}

void stop_signal_hold() {
    sigset_t set = stop_set();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void stop_signal_follow(pid_t child) {
    Child = child;
    if (FirstSignal != 0) pass_on(FirstSignal);
    release_hold();
}

void stop_signal_child_defaults() {
    for (size_t i = 0; i < sizeof kStopSignals / sizeof kStopSignals[0]; ++i) {
        if (Handled[i]) signal(kStopSignals[i], SIG_DFL);
    }
    signal(SIGALRM, SIG_DFL);
    release_hold();
}

void stop_signal_unhold(sigset_t* mask) {
    for (int s : kStopSignals) sigdelset(mask, s);
}

void stop_signal_forget() {
    Child = 0;
    alarm(0);
    KillArmed = 0;
}
