// KOBHOST's text screen, keyboard and mouse, for the answers it gives a
// person (person.h): BIOS and video memory only, so that it works inside any
// program's INT 21h call.
//
// A box is drawn between screen_open and screen_close: open saves the cells
// of the whole screen and hides the text cursor, close puts both back, so
// that whatever the program had on the screen returns when the box goes. In
// graphics mode open also keeps the video mode and the cursor's place, and
// close sets them back before the cells. The
// cells are saved in a block of DOS memory that screen_reserve takes before
// the program runs, outside KOBHOST's one segment. The screen is the current
// video page in any text mode the BIOS reports, held to kScreenMaxCells
// (80 x 50); a larger mode is used only in its top rows.

#ifndef KOB_RESIDENT_SCREEN_H_
#define KOB_RESIDENT_SCREEN_H_

#include <stdint.h>

// The most cells the screen saves: 80 columns of 50 rows.
inline constexpr uint16_t kScreenMaxColumns = 80;
inline constexpr uint16_t kScreenMaxCells = kScreenMaxColumns * 50;

// The colours of the boxes (background in the high nibble).
inline constexpr uint8_t kBoxColour = 0x1F;      // white on blue
inline constexpr uint8_t kTitleColour = 0x1E;    // yellow on blue
inline constexpr uint8_t kBarColour = 0x30;      // black on cyan: the cursor bar
inline constexpr uint8_t kHintColour = 0x70;     // black on grey: the hint line
inline constexpr uint8_t kMessageColour = 0x4F;  // white on red
inline constexpr uint8_t kHelpColour = 0x2F;     // white on green

// The size of the screen that screen_open found.
struct ScreenSize {
    uint8_t Columns;
    uint8_t Rows;
};

// How the person asked KOBHOST to draw (/E, /T).
struct ScreenChoice {
    bool English;          // KOB's texts in their English forms, whatever the screen
    bool TextOnly;         // keep the text mode
    const char* FontPath;  // KOBHOST's font file, or null
};

// Takes the DOS memory the saved screen needs and looks at what the screen
// can draw: Japanese where DOS has a DBCS lead-byte table, or where the BIOS
// gives a virtual text buffer (DOS/V: INT 10h AH=FEh), which KOBHOST then
// draws into and has shown (AH=FFh). Without either, on a VGA, it draws in
// graphics mode with KOBHOST's font (vga_screen.h), unless the choice keeps
// the text mode or the font cannot be read. Returns false when DOS has no
// memory.
bool screen_reserve(const ScreenChoice& choice);

// True when KOB's texts are to be shown in their English forms: asked for,
// or the screen cannot draw Japanese.
bool screen_english();

// Rewrites length bytes of CP932 text in place so that the screen can draw
// it: where it cannot draw Japanese, each double-byte character, and each
// byte past ASCII, becomes one '?'. Returns the new length.
uint16_t screen_drawable(char* text, uint16_t length);

// Saves the screen and hides the cursor; returns its size.
ScreenSize screen_open();

// Restores the screen and the cursor that screen_open saved.
void screen_close();

// Puts the saved screen back, the box still open.
void screen_restore();

// Writes length bytes of text from column, row on, in colour, as the font
// shows them; cut at the screen's right edge.
void screen_text(uint8_t column, uint8_t row, const char* text, uint16_t length, uint8_t colour);

// Fills count cells from column, row on with one byte.
void screen_fill(uint8_t column, uint8_t row, uint16_t count, char byte, uint8_t colour);

// Draws a frame of width x height cells with its inside filled blank.
void screen_frame(uint8_t left, uint8_t top, uint8_t width, uint8_t height, uint8_t colour);

// Rings the bell through the BIOS.
void screen_bell();

// What the person did.
enum class InputKind : uint8_t { Key, Click };

struct Input {
    InputKind Kind;
    uint8_t Scan;    // Key: the BIOS scan code
    uint8_t Char;    // Key: the character, 0 for a function key
    uint8_t Column;  // Click: the cell clicked
    uint8_t Row;
    bool Double;  // Click: a second click on the same cell, soon after
};

// The BIOS scan codes of the keys without a character.
enum ScanCode : uint8_t {
    kScanF1 = 0x3B,
    kScanHome = 0x47,
    kScanUp = 0x48,
    kScanPageUp = 0x49,
    kScanLeft = 0x4B,
    kScanRight = 0x4D,
    kScanEnd = 0x4F,
    kScanDown = 0x50,
    kScanPageDown = 0x51,
};

// Waits for a key or, when a mouse driver is present, a left click.
Input screen_input();

// The BIOS clock: ticks (18.2 a second) since midnight.
uint32_t screen_ticks();

#endif  // KOB_RESIDENT_SCREEN_H_
