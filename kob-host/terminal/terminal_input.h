// The terminal host's input: the keyboard's keys, decoded by key_decode, and
// what else ends a wait for them (a resize, a continue after a stop, the
// program's end, the terminal's, a stop signal).

#ifndef KOB_KOB_HOST_TERMINAL_TERMINAL_INPUT_H_
#define KOB_KOB_HOST_TERMINAL_TERMINAL_INPUT_H_

#include <stdint.h>

#include "kob-host/terminal/key_decoder.h"
#include "kob-host/terminal/terminal_state.h"

// What waiting for input brought.
enum class Input : uint8_t {
    Key,           // a key or a mouse report
    Resize,        // the screen changed size: lay out again
    LinkGone,      // the program ended while the host waited for a key
    TerminalGone,  // the keyboard is gone (the terminal closed)
    Stopped,       // a stop signal ends the run (Ctrl-C among them)
    Preview,       // preview_fd is readable: a preview is done
};

// Waits for the keyboard, the screen's size, a continue after a stop or the
// program's end, whichever comes first; a key or a mouse report comes in
// *key. A continue after a stop returns as a resize does: every line is then
// drawn again. SIGWINCH and SIGCONT are held outside ppoll, so that neither
// is missed between looking and waiting, and a continue that came while a
// frame was drawn is found before the wait. When preview_fd is not -1 it
// is watched too, after the keys: a key that came with it is answered
// first. REQUIRES: curses mode is on.
Input wait_input(TerminalState* t, Key* key, int preview_fd = -1);

// The monotonic clock in ms, for double clicks and digit pairs.
int64_t now_ms();

#endif  // KOB_KOB_HOST_TERMINAL_TERMINAL_INPUT_H_
