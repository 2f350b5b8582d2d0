#include "kob-host/terminal/terminal_input.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "kob-host/run/stop_signal.h"
#include "kob-host/terminal/job_control.h"

namespace {

// The most keyboard bytes taken in one read: a burst of keys or mouse
// reports larger than this is read in turns.
constexpr size_t kKeyboardReadBytes = 256;

// Moves the bytes curses has for us into the pending ones; true when it
// reported a resize among them. Curses reads raw bytes (keypad is off), so the decoding
// is key_decode's. It reads through its own pad, so a read never draws: a
// resize then brings one frame, the menu laid out anew, not the old screen
// first.
bool take_bytes(TerminalState* t) {
    bool resized = false;
    for (int c; (c = wgetch(t->Keyboard)) != ERR;) {
        if (c == KEY_RESIZE) resized = true;
        else if (c >= 0 && c <= 0xFF) t->Pending.push_back(static_cast<char>(c));
    }
    return resized;
}

// Reads what the keyboard has, which the wait said it has, into the pending
// bytes in one read, where curses would read it a byte at a time. False
// when there is nothing to read: the terminal is gone.
bool read_keyboard(TerminalState* t) {
    char bytes[kKeyboardReadBytes];
    ssize_t n = read(t->InputFd, bytes, sizeof bytes);
    if (n > 0) t->Pending.append(bytes, static_cast<size_t>(n));
    return n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN));
}

// The next key from the pending bytes, decoding what waited in vain as it stands.
bool next_key(TerminalState* t, bool complete, Key* key) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(t->Pending.data());
    size_t n = key_decode(bytes, t->Pending.size(), complete, key);
    t->Pending.erase(0, n);
    return n > 0;
}

}  // namespace

Input wait_input(TerminalState* t, Key* key, int preview_fd) {
    sigset_t held, outside;
    sigemptyset(&held);
    sigaddset(&held, SIGWINCH);
    sigaddset(&held, SIGCONT);
    sigprocmask(SIG_BLOCK, &held, &outside);
    Input result = Input::Key;
    for (;;) {
        if (job_control_resumed()) {
            // Back from a stop: every line is drawn again.
            clearok(curscr, TRUE);
            result = Input::Resize;
            break;
        }
        // Curses is asked first: it reports a resize, and the bytes that
        // came since the last wait.
        if (take_bytes(t)) {
            result = Input::Resize;
            break;
        }
        if (!t->Pending.empty() && next_key(t, false, key)) break;
        // poll passes over a descriptor of -1.
        struct pollfd fds[3] = {{.fd = t->InputFd, .events = POLLIN, .revents = 0},
                                {.fd = t->LinkFd, .events = POLLIN, .revents = 0},
                                {.fd = preview_fd, .events = POLLIN, .revents = 0}};
        struct timespec wait = {.tv_sec = 0, .tv_nsec = key_wait_ms(t->Pending.size()) * 1000000L};
        int ready = ppoll(fds, 3, t->Pending.empty() ? nullptr : &wait, &outside);
        if (ready < 0 && errno != EINTR) {
            result = Input::TerminalGone;
            break;
        }
        if (stop_signal() != 0) {
            result = Input::Stopped;
            break;
        }
        if (fds[1].revents != 0) {
            result = Input::LinkGone;
            break;
        }
        if (ready > 0 && fds[0].revents != 0 && !read_keyboard(t)) {
            result = Input::TerminalGone;  // readable, yet nothing to read: the end
            break;
        }
        if (ready == 0 && next_key(t, true, key)) break;
        if (fds[2].revents != 0 && fds[0].revents == 0) {
            result = Input::Preview;
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &outside, nullptr);
    return result;
}

int64_t now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

