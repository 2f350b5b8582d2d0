#include "kob-host/terminal/job_control.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

// After the standard headers: curses' macros are switched off (see CMake).
#include <curses.h>
#include <term.h>

namespace {

// The longest text kept for leaving or taking back the screen.
constexpr size_t kSequenceBytes = 128;

// What the handlers need, set while curses mode is on.
struct Suspended {
    volatile sig_atomic_t Active = 0;
    int Fd = -1;
    struct termios Saved;    // the modes to leave the terminal in
    struct termios Program;  // curses' modes, to take back
    char Leave[kSequenceBytes];
    char Enter[kSequenceBytes];
};
Suspended gSuspended;
volatile sig_atomic_t gResumed = 0;

void put(const char* text) {
    for (size_t left = strlen(text); left > 0;) {
        ssize_t n = write(gSuspended.Fd, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// Takes the terminal back for curses.
void take_back() {
    if (!gSuspended.Active) return;
    tcsetattr(gSuspended.Fd, TCSADRAIN, &gSuspended.Program);
    put(gSuspended.Enter);
    gResumed = 1;
}

void on_continue(int) {
    int saved = errno;
    take_back();
    errno = saved;
}

void on_stop(int);

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// Leaves the terminal clean, then stops as the default action would; the
// continue comes back here.
void on_stop(int sig) {
    int saved = errno;
    if (gSuspended.Active) {
        put(gSuspended.Leave);
        tcsetattr(gSuspended.Fd, TCSADRAIN, &gSuspended.Saved);
    }
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    // Continued; or never stopped, as a process group with no shell to
    // continue it (an orphaned one) is not: either way the terminal is
    // taken back here.
    set_handler(sig, on_stop);
    take_back();
    errno = saved;
}

// Appends the terminal's capability name to out when it has one.
void add_capability(char* out, const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
    if (strlen(out) + strlen(value) < kSequenceBytes) strcat(out, value);
}

void add_text(char* out, const char* text) {
    if (strlen(out) + strlen(text) < kSequenceBytes) strcat(out, text);
}

}  // namespace

void job_control_install() {
    struct sigaction old = {};
    sigaction(SIGTSTP, nullptr, &old);
    if (old.sa_handler != SIG_IGN) set_handler(SIGTSTP, on_stop);
    set_handler(SIGCONT, on_continue);
}

void job_control_start(int fd, const struct termios& saved, const char* mouse_on, const char* mouse_off) {
    gSuspended.Active = 0;
    gSuspended.Fd = fd;
    gSuspended.Saved = saved;
    tcgetattr(fd, &gSuspended.Program);
    gSuspended.Leave[0] = gSuspended.Enter[0] = '\0';
    add_text(gSuspended.Leave, mouse_off);
    add_capability(gSuspended.Leave, "cnorm");
    add_capability(gSuspended.Leave, "rmcup");
    add_capability(gSuspended.Enter, "smcup");
    add_capability(gSuspended.Enter, "civis");
    add_text(gSuspended.Enter, mouse_on);
    gSuspended.Active = 1;
}

void job_control_stop() { gSuspended.Active = 0; }

bool job_control_resumed() {
    if (!gResumed) return false;
    gResumed = 0;
    return true;
}
