#include "resident/screen.h"

#include "platform/dos/int21_dos.h"
#include "protocol/cp932.h"
#include "resident/far_memory.h"
#include "resident/font_cache.h"
#include "resident/vga_screen.h"

namespace {

// The BIOS data area and what KOBHOST reads there.
constexpr uint16_t kBiosData = 0x40;
constexpr uint16_t kBiosMode = 0x49;       // byte: the video mode
constexpr uint16_t kBiosColumns = 0x4A;    // word: columns
constexpr uint16_t kBiosPageStart = 0x4E;  // word: the current page's offset
constexpr uint16_t kBiosTicks = 0x6C;      // dword: the clock
constexpr uint16_t kBiosLastRow = 0x84;    // byte: rows - 1 (EGA and later; 0 before)
constexpr uint8_t kMonoMode = 7;
constexpr uint16_t kColourText = 0xB800;
constexpr uint16_t kMonoText = 0xB000;
constexpr uint8_t kDefaultRows = 25;

// A second click within this many ticks (half a second) is a double click.
constexpr uint32_t kDoubleClickTicks = 9;
// Text-mode mouse coordinates are in pixels of 8 x 8 cells.
constexpr uint16_t kMouseCellShift = 3;
// The mouse driver's functions that set its range: CX the least, DX the most.
constexpr uint16_t kMouseColumns = 7;
constexpr uint16_t kMouseRows = 8;

// The code page whose fonts have no line drawing at the CP437 codes: its
// frames are drawn in ASCII.
constexpr uint16_t kJapaneseCodePage = 932;
constexpr uint8_t kDosLeadBytes = 0x63;  // AL = 0: DS:SI = the lead-byte table
constexpr uint8_t kFirstNonAscii = 0x80;

struct FrameBytes {
    char TopLeft, TopRight, BottomLeft, BottomRight, Across, Down;
};
constexpr FrameBytes kLineFrame = {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};
constexpr FrameBytes kAsciiFrame = {'+', '+', '+', '+', '-', '|'};

struct Screen {
    uint16_t Segment;
    uint16_t Start;
    uint16_t Stride;  // the cells of a row in video memory: the mode's columns
    ScreenSize Size;  // the part used
    uint16_t Cursor;  // the cursor's shape, as INT 10h 03h reports it
    bool Mouse;
    bool MouseProbed;  // the driver is looked for once
    FrameBytes Frame;
    uint32_t LastClickTick;
    uint16_t LastClickCell;
    uint16_t Saved;  // the segment of the saved cells
    bool Japanese;   // the screen draws CP932 as it is
    bool English;    // KOB's texts in English
    FarPtr Virtual;  // DOS/V's virtual text buffer, or a segment of 0
    bool Graphics;   // boxes in mode 12h with KOBHOST's font
    uint8_t RowShift;     // the mouse's pixels to a row
    ScreenSize TextSize;  // the text screen saved, where it differs from Size
    uint8_t Mode;         // the BIOS video mode to go back to
    uint16_t CursorAt;    // the text cursor's row and column, as INT 10h 03h reports it
};

Screen Shown;

// The BIOS video call; BP is kept, since some BIOSes lose it.
uint16_t video(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    asm volatile("push %%bp\n\tint $0x10\n\tpop %%bp"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                 :
                 : "si", "di", "cc", "memory");
    return cx;
}

// INT 10h AH=FEh: the virtual text buffer that DOS/V draws through its own
// font, for the text screen at segment:0; the same segment when there is none.
FarPtr virtual_buffer(uint16_t segment) {
    uint16_t es = segment, di = 0;
    asm volatile("push %%es\n\tpush %%bp\n\tmov %w0, %%es\n\tmov $0xFE00, %%ax\n\tint $0x10\n\t"
                 "mov %%es, %w0\n\tpop %%bp\n\tpop %%es"
                 : "+d"(es), "+D"(di)
                 :
                 : "ax", "bx", "cx", "si", "cc", "memory");
    return FarPtr{es, di};
}

// INT 10h AH=FFh: DOS/V draws count cells of its virtual buffer from at on.
void refresh_virtual(FarPtr at, uint16_t count) {
    uint16_t es = at.Segment, di = at.Offset;
    asm volatile("push %%es\n\tpush %%bp\n\tmov %w0, %%es\n\tmov $0xFF00, %%ax\n\tint $0x10\n\t"
                 "pop %%bp\n\tpop %%es"
                 : "+d"(es), "+D"(di), "+c"(count)
                 :
                 : "ax", "bx", "si", "cc", "memory");
}

// Shows count cells written from offset on, where DOS/V wants to be told.
void show_cells(uint16_t offset, uint16_t count) {
    if (Shown.Virtual.Segment != 0) refresh_virtual(FarPtr{Shown.Segment, offset}, count);
}

struct MouseRegs {
    uint16_t AX, BX, CX, DX;
};

void mouse(MouseRegs* r) {
    asm volatile("push %%bp\n\tint $0x33\n\tpop %%bp"
                 : "+a"(r->AX), "+b"(r->BX), "+c"(r->CX), "+d"(r->DX)
                 :
                 : "si", "di", "cc", "memory");
}

// A mouse driver answers only when INT 33h points somewhere.
bool mouse_present() {
    DosRegs vector = dos_regs(kDosGetVector, 0x33);
    dos_int21(&vector);
    if (vector.ES == 0 && vector.BX == 0) return false;
    MouseRegs reset = {0, 0, 0, 0};
    mouse(&reset);
    return reset.AX == 0xFFFF;
}

// Holds the mouse to the cells of the screen: a driver may keep the range of
// 25 rows (or of 80 columns) when a program changes only the font.
void mouse_fit_screen() {
    MouseRegs across = {kMouseColumns, 0, 0,
                        static_cast<uint16_t>((Shown.Size.Columns << kMouseCellShift) - 1)};
    mouse(&across);
    MouseRegs down = {kMouseRows, 0, 0,
                      static_cast<uint16_t>((Shown.Size.Rows << Shown.RowShift) - 1)};
    mouse(&down);
}

// True when DOS names lead bytes of a double-byte character set (INT 21h
// AX=6300h: DS:SI its table of ranges, ended by 0, 0): a Japanese DOS, whose
// display draws CP932.
bool dbcs_lead_bytes() {
    DosRegs regs = dos_regs(kDosLeadBytes, 0);
    regs.AX = kDosLeadBytes << 8;
    dos_int21(&regs);
    if (regs.Carry != 0 || (regs.AX & 0xFF) != 0 || (regs.DS == 0 && regs.SI == 0)) return false;
    return far_word(regs.DS, regs.SI) != 0;
}

uint16_t code_page() {
    DosRegs regs = dos_regs(0x66, 0x01);
    dos_int21(&regs);
    return regs.Carry != 0 ? 0 : regs.BX;
}

uint16_t cell_offset(uint8_t column, uint8_t row) {
    return static_cast<uint16_t>(Shown.Start + (row * Shown.Stride + column) * 2);
}

// The video offset of the cell saved at i, row by row of the text screen.
uint16_t saved_cell_offset(uint16_t i) {
    return cell_offset(static_cast<uint8_t>(i % Shown.TextSize.Columns),
                       static_cast<uint8_t>(i / Shown.TextSize.Columns));
}

uint16_t cell_count() {
    return static_cast<uint16_t>(Shown.TextSize.Columns * Shown.TextSize.Rows);
}

// The text cursor's row and column (INT 10h AH=03h: DX).
uint16_t cursor_position() {
    uint16_t ax = 0x0300, bx = 0, cx = 0, dx = 0;
    asm volatile("push %%bp\n\tint $0x10\n\tpop %%bp"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                 :
                 : "si", "di", "cc", "memory");
    return dx;
}

// Draws length bytes of CP932 text in KOBHOST's font from column, row on.
void graphics_text(uint8_t column, uint8_t row, const char* text, uint16_t length, uint8_t colour) {
    for (Cp932Walk w(text, length); !w.done() && column + w.At < Shown.Size.Columns; w.next()) {
        bool full = w.Size == 2;
        uint16_t code = full ? static_cast<uint16_t>((static_cast<uint8_t>(text[w.At]) << 8) |
                                                     static_cast<uint8_t>(text[w.At + 1]))
                             : static_cast<uint8_t>(text[w.At]);
        vga_cell(static_cast<uint8_t>(column + w.At), row, font_glyph(code, full), full, colour);
    }
}

bool key_ready() {
    uint16_t ax = 0x0100;
    uint8_t none;
    asm volatile("int $0x16\n\tsetz %1" : "+a"(ax), "=q"(none) : : "cc");
    return none == 0;
}

uint16_t read_key() {
    uint16_t ax = 0;
    asm volatile("int $0x16" : "+a"(ax) : : "cc");
    return ax;
}

// A left click since the last look, as a cell.
bool take_click(Input* out) {
    MouseRegs press = {5, 0, 0, 0};
    mouse(&press);
    if (press.BX == 0) return false;
    uint8_t column = static_cast<uint8_t>(press.CX >> kMouseCellShift);
    uint8_t row = static_cast<uint8_t>(press.DX >> Shown.RowShift);
    uint16_t cell = static_cast<uint16_t>(row * kScreenMaxColumns + column);
    uint32_t now = screen_ticks();
    bool twice = press.BX > 1 ||
                 (cell == Shown.LastClickCell && now - Shown.LastClickTick <= kDoubleClickTicks);
    Shown.LastClickTick = twice ? 0 : now;
    Shown.LastClickCell = cell;
    *out = Input{.Kind = InputKind::Click,
                 .Scan = 0,
                 .Char = 0,
                 .Column = column,
                 .Row = row,
                 .Double = twice};
    return true;
}

}  // namespace

bool screen_reserve(const ScreenChoice& choice) {
    FarPtr buffer = virtual_buffer(kColourText);
    if (buffer.Segment != kColourText) Shown.Virtual = buffer;
    Shown.Japanese = dbcs_lead_bytes() || Shown.Virtual.Segment != 0;
    Shown.Graphics = !Shown.Japanese && !choice.TextOnly && choice.FontPath != nullptr &&
                     vga_present() && font_open(choice.FontPath);
    Shown.Japanese = Shown.Japanese || Shown.Graphics;
    Shown.English = choice.English || !Shown.Japanese;
    Shown.Saved = far_allocate(kScreenMaxCells * 2);
    return Shown.Saved != 0;
}

bool screen_english() {
    return Shown.English;
}

uint16_t screen_drawable(char* text, uint16_t length) {
    if (Shown.Japanese) return length;
    uint16_t n = 0;
    for (Cp932Walk w(text, length); !w.done(); w.next())
        text[n++] = static_cast<uint8_t>(text[w.At]) < kFirstNonAscii ? text[w.At] : '?';
    return n;
}

ScreenSize screen_open() {
    bool mono = dos_far_byte(kBiosData, kBiosMode) == kMonoMode;
    Shown.Segment = mono ? kMonoText : kColourText;
    Shown.Start = far_word(kBiosData, kBiosPageStart);
    if (Shown.Virtual.Segment != 0) {
        Shown.Segment = Shown.Virtual.Segment;
        Shown.Start = Shown.Virtual.Offset;
    }
    uint16_t columns = far_word(kBiosData, kBiosColumns);
    if (columns == 0) columns = kScreenMaxColumns;
    Shown.Stride = columns;
    if (columns > kScreenMaxColumns) columns = kScreenMaxColumns;
    uint16_t rows = dos_far_byte(kBiosData, kBiosLastRow) + 1u;
    if (rows < kDefaultRows) rows = kDefaultRows;
    if (columns * rows > kScreenMaxCells) rows = kScreenMaxCells / columns;
    Shown.Size = Shown.TextSize = ScreenSize{static_cast<uint8_t>(columns), static_cast<uint8_t>(rows)};
    Shown.Frame = Shown.Japanese || code_page() == kJapaneseCodePage ? kAsciiFrame : kLineFrame;
    for (uint16_t i = 0; i < cell_count(); ++i)
        far_put_word(Shown.Saved, i * 2, far_word(Shown.Segment, saved_cell_offset(i)));
    Shown.Cursor = video(0x0300, 0, 0, 0);
    Shown.CursorAt = cursor_position();
    video(0x0100, 0, 0x2000, 0);  // no cursor
    Shown.RowShift = kMouseCellShift;
    if (Shown.Graphics) {
        Shown.Mode = dos_far_byte(kBiosData, kBiosMode);
        vga_open();
        Shown.Size = ScreenSize{kVgaColumns, kVgaRows};
        Shown.RowShift = kVgaRowShift;
    }
    if (!Shown.MouseProbed) Shown.Mouse = mouse_present();
    Shown.MouseProbed = true;
    if (Shown.Mouse) mouse_fit_screen();
    Input stale;
    if (Shown.Mouse) take_click(&stale);  // clicks made before the box do not act on it
    return Shown.Size;
}

namespace {

// Puts the saved text cells back on the text screen.
void restore_cells() {
    for (uint16_t i = 0; i < cell_count(); ++i)
        far_put_word(Shown.Segment, saved_cell_offset(i), far_word(Shown.Saved, i * 2));
    for (uint8_t row = 0; row < Shown.TextSize.Rows; ++row)
        show_cells(cell_offset(0, row), Shown.TextSize.Columns);
}

}  // namespace

void screen_restore() {
    // In graphics the DOS screen waits in the saved cells: the boxes go.
    if (Shown.Graphics) vga_open();
    else restore_cells();
}

void screen_close() {
    if (Shown.Graphics) vga_close(Shown.Mode, Shown.TextSize.Rows);
    restore_cells();
    video(0x0200, 0, 0, Shown.CursorAt);
    video(0x0100, 0, Shown.Cursor, 0);
}

void screen_text(uint8_t column, uint8_t row, const char* text, uint16_t length, uint8_t colour) {
    if (Shown.Graphics) {
        graphics_text(column, row, text, length, colour);
        return;
    }
    uint16_t i = 0;
    for (; i < length && column + i < Shown.Size.Columns; ++i) {
        uint16_t cell = static_cast<uint16_t>((colour << 8) | static_cast<uint8_t>(text[i]));
        far_put_word(Shown.Segment, cell_offset(static_cast<uint8_t>(column + i), row), cell);
    }
    if (i > 0) show_cells(cell_offset(column, row), i);
}

void screen_fill(uint8_t column, uint8_t row, uint16_t count, char byte, uint8_t colour) {
    for (uint16_t i = 0; i < count; ++i)
        screen_text(static_cast<uint8_t>(column + i), row, &byte, 1, colour);
}

void screen_frame(uint8_t left, uint8_t top, uint8_t width, uint8_t height, uint8_t colour) {
    const FrameBytes& f = Shown.Frame;
    uint8_t right = static_cast<uint8_t>(left + width - 1);
    uint8_t bottom = static_cast<uint8_t>(top + height - 1);
    screen_fill(left, top, width, f.Across, colour);
    screen_fill(left, bottom, width, f.Across, colour);
    for (uint8_t row = static_cast<uint8_t>(top + 1); row < bottom; ++row) {
        screen_fill(left, row, 1, f.Down, colour);
        screen_fill(static_cast<uint8_t>(left + 1), row, static_cast<uint16_t>(width - 2), ' ',
                    colour);
        screen_fill(right, row, 1, f.Down, colour);
    }
    screen_fill(left, top, 1, f.TopLeft, colour);
    screen_fill(right, top, 1, f.TopRight, colour);
    screen_fill(left, bottom, 1, f.BottomLeft, colour);
    screen_fill(right, bottom, 1, f.BottomRight, colour);
}

void screen_bell() {
    video(0x0E07, 0, 0, 0);
}

Input screen_input() {
    if (Shown.Mouse) {
        MouseRegs show = {1, 0, 0, 0};
        mouse(&show);
    }
    Input input = {};
    for (;;) {
        if (key_ready()) {
            uint16_t key = read_key();
            input = Input{.Kind = InputKind::Key,
                          .Scan = static_cast<uint8_t>(key >> 8),
                          .Char = static_cast<uint8_t>(key & 0xFF),
                          .Column = 0,
                          .Row = 0,
                          .Double = false};
            break;
        }
        if (Shown.Mouse && take_click(&input)) break;
        asm volatile("sti\n\thlt");  // until the next interrupt: the clock, a key or the mouse
    }
    if (Shown.Mouse) {
        MouseRegs hide = {2, 0, 0, 0};
        mouse(&hide);
    }
    return input;
}

uint32_t screen_ticks() {
    return far_word(kBiosData, kBiosTicks) | (uint32_t{far_word(kBiosData, kBiosTicks + 2)} << 16);
}
