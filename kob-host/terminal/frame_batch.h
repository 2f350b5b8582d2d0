// One write a frame.
//
// Curses sends a frame to the terminal in many small writes: it empties its
// buffer at every cursor move. On a slow or loaded terminal that shows as a
// frame drawn in pieces, and each write costs a system call. While a batch
// is open, the writes to the terminal's descriptor are gathered instead, and
// closing the batch sends them in one write (or as few as their size needs).
//
// The gathering sits under curses, at write(2) itself: kob-host defines
// write, which the curses library's calls reach before the C library's. Any
// other write, and every write outside a batch, goes straight to the system.

#ifndef KOB_KOB_HOST_TERMINAL_FRAME_BATCH_H_
#define KOB_KOB_HOST_TERMINAL_FRAME_BATCH_H_

// Opens a batch for the writes to fd. REQUIRES: no batch is open.
void frame_batch_begin(int fd);

// Sends what the batch gathered and closes it. A write that fails is left
// for the keyboard's watch to find (a terminal that is gone).
void frame_batch_end();

#endif  // KOB_KOB_HOST_TERMINAL_FRAME_BATCH_H_
