// Key decoding: the bytes a terminal sends, as the keys they stand for.
//
// The terminal host reads the keyboard's bytes itself instead of leaving the
// matching to curses, so that every escape sequence is read whole: one it
// does not know is swallowed, never taken for Esc followed by letters, and
// nothing of it is left over for the shell after kob-host ends. An Esc that
// another key follows at once is that key with Alt held, not the Esc key.
// Mouse reports come in the SGR form (mode 1006), which carries any column,
// or in the old X10 form from terminals without it. Typed text is UTF-8.
// Keys come out by the names both hosts' menus share (protocol/menu_keys.h).

#ifndef KOB_KOB_HOST_TERMINAL_KEY_DECODER_H_
#define KOB_KOB_HOST_TERMINAL_KEY_DECODER_H_

#include <stddef.h>
#include <stdint.h>

#include "protocol/menu_keys.h"

// How long a lone Esc waits for the rest of a sequence before it counts as
// the Esc key, in ms: short enough that Esc leaves the menu within 50 ms.
inline constexpr int kEscapeWaitMs = 25;
// How long the rest of a sequence (or of a UTF-8 character) that has begun
// may take to arrive, in ms, before what came is dropped as one unknown key.
inline constexpr int kSequenceWaitMs = 100;

// What a run of bytes was.
enum class KeyKind : uint8_t {
    Ignored,  // a sequence or an Alt-key the host does not use: read and dropped
    Key,      // a key: Code, and Char for a printable character
    Mouse,    // a mouse report: Mouse
};

// The buttons of a mouse report as the terminal numbers them: 1 is the
// middle, 2 the right, 3 a release in the X10 form.
inline constexpr int kLeftButton = 0;
inline constexpr int kWheelUp = 64;
inline constexpr int kWheelDown = 65;

// A mouse report, its button numbered as above.
struct MouseReport {
    int Button;
    bool Press;  // a press, or false for a release
    int X, Y;    // the cell, from 0
};

// One decoded key.
struct Key {
    KeyKind Kind;
    MenuKey Code;  // Key: the byte of an ASCII key, a named key (kKeyUp...),
                   // or 0 for a printable character beyond ASCII; Mouse: 0
    char32_t Char; // Key: the printable character typed, else 0
    MouseReport Mouse;
};

// Decodes the key at the start of bytes[0..size): returns how many bytes it
// is, with the key in *key. Returns 0 when the bytes begin a sequence that is
// not complete yet and complete is false: call again once more bytes came,
// or with complete true once none came in time. With complete true and size
// above 0 it always takes at least one byte.
size_t key_decode(const uint8_t* bytes, size_t size, bool complete, Key* key);

// How long to wait for more bytes after pending undecoded ones, in ms.
inline constexpr int key_wait_ms(size_t pending) { return pending == 1 ? kEscapeWaitMs : kSequenceWaitMs; }

// Remembers the last press of the left button, to tell a double click.
struct ClickMemory {
    int64_t AtMs = -1;  // when it came, or -1 for none
    int X = 0, Y = 0;
};

// The longest time between the two presses of a double click, in ms.
inline constexpr int kDoubleClickMs = 400;

// Records a left-button press at (x, y) at now_ms; true when it is the second
// press of a double click (the same cell, soon after the first).
bool click_is_double(ClickMemory* memory, int x, int y, int64_t now_ms);

#endif  // KOB_KOB_HOST_TERMINAL_KEY_DECODER_H_
