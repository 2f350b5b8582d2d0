#include "resident/person.h"

#include "kob_texts.h"
#include "platform/dos/int21_dos.h"
#include "platform/platform.h"
#include "protocol/bytes.h"
#include "protocol/cp932.h"
#include "protocol/host_protocol.h"
#include "protocol/menu_keys.h"
#include "protocol/menu_record.h"
#include "resident/english.h"
#include "resident/screen.h"

namespace {

// A record holds a count byte: at most 255 items and the title.
constexpr uint16_t kMaxStrings = 256;
// Frame edges (2) and the hint line below the frame (1).
constexpr uint8_t kFrameRows = 3;
// Left edge, blank, blank after the number, blank before the right edge,
// right edge.
constexpr uint8_t kFrameColumns = 5;
// The columns between a message's text and the frame: edge and blank each side.
constexpr uint8_t kMessageMargin = 4;
// The bytes of a message that are shown.
constexpr uint16_t kMessageBytes = 512;
// The BIOS clock's ticks in a day, and the milliseconds.
constexpr uint32_t kBiosTicksPerDay = 0x1800B0;
constexpr uint32_t kMsPerDay = 86400000;
// Two digits typed at most this many ticks apart make one number (18 ticks).
constexpr uint32_t kDigitPairTicks = uint32_t{kDigitPairMs} * kBiosTicksPerDay / kMsPerDay;
// The character of the grey keys of some keyboards, whose scan code names them.
constexpr uint8_t kGreyKeyChar = 0xE0;
constexpr int kDecimal = 10;
// The part of a per-drive menu's title that names its drive: only that
// menu's hint line names the drive keys.
constexpr char kDriveMark[] = "Drive[";
constexpr uint16_t kDriveMarkBytes = sizeof kDriveMark - 1;
// A line of the screen, with room for its NUL.
constexpr uint16_t kLineBytes = kScreenMaxColumns + 1;

// A key without a character, by its scan code, and its name.
struct ScanKey {
    uint8_t Scan;
    MenuKey Key;
};

constexpr ScanKey kScanKeys[] = {
    {.Scan = kScanUp, .Key = kKeyUp},         {.Scan = kScanDown, .Key = kKeyDown},
    {.Scan = kScanPageUp, .Key = kKeyPageUp}, {.Scan = kScanPageDown, .Key = kKeyPageDown},
    {.Scan = kScanHome, .Key = kKeyHome},     {.Scan = kScanEnd, .Key = kKeyEnd},
    {.Scan = kScanLeft, .Key = kKeyLeft},     {.Scan = kScanRight, .Key = kKeyRight},
    {.Scan = kScanF1, .Key = kKeyF1},
};

// The menu being shown: where its strings lie, and the cursor and window.
struct Menu {
    uint16_t Segment;
    uint16_t Start[kMaxStrings];  // offset of string i: 0 the title, then the items
    uint16_t Length[kMaxStrings];
    int Count;
    int Cursor;  // from 1
    int Top;     // the first item the window shows, from 1
    uint16_t HostVersion;
    int LastDigit;
    uint32_t LastDigitTick;
    // The layout.
    ScreenSize Screen;
    uint8_t Left, BoxTop, Width, Height, NumberWidth, TextWidth, Rows;
};

Menu Shown;

int clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

int decimal_digits(int n) {
    int digits = 1;
    for (; n >= kDecimal; n /= kDecimal) ++digits;
    return digits;
}

// Copies up to limit bytes of the far text at segment:offset into out, less
// a lead byte whose trail byte would be cut off, as the screen can draw
// them (screen_drawable); returns the bytes copied.
uint16_t far_piece(uint16_t segment, uint16_t offset, uint16_t limit, char* out) {
    uint16_t n = 0;
    while (n < limit && offset + uint32_t{n} < kSegmentBytes) {
        char c = static_cast<char>(dos_far_byte(segment, static_cast<uint16_t>(offset + n)));
        if (c == '\0') break;
        out[n++] = c;
    }
    uint16_t kept = 0;
    for (Cp932Walk w(out, n); !w.done(); w.next()) {
        if (w.cut_short()) break;
        kept = static_cast<uint16_t>(w.At + w.Size);
    }
    return screen_drawable(out, kept);
}

void read_record(uint16_t segment, uint16_t offset) {
    Shown.Segment = segment;
    auto read = [segment, offset](uint32_t i) {
        return dos_far_byte(segment, static_cast<uint16_t>(offset + i));
    };
    int strings = 0;
    MenuRecordWalk walk =
        walk_menu_record(read, kSegmentBytes - offset, [&](uint32_t start, uint32_t length) {
            Shown.Start[strings] = static_cast<uint16_t>(offset + start);
            Shown.Length[strings] = static_cast<uint16_t>(length);
            ++strings;
        });
    if (strings == 0) Shown.Length[strings++] = 0;  // not even a title: show none
    Shown.Count = strings - 1;
    uint16_t wanted = walk.Width;
    for (int i = 0; i < strings; ++i) {
        if (Shown.Length[i] > wanted) wanted = Shown.Length[i];
    }
    ScreenSize s = Shown.Screen;
    Shown.NumberWidth = static_cast<uint8_t>(decimal_digits(Shown.Count > 0 ? Shown.Count : 1));
    int room = s.Columns - kFrameColumns - Shown.NumberWidth;
    Shown.TextWidth = static_cast<uint8_t>(clamp(wanted, 1, room));
    Shown.Rows = static_cast<uint8_t>(clamp(Shown.Count, 1, s.Rows - kFrameRows));
    Shown.Width = static_cast<uint8_t>(Shown.TextWidth + Shown.NumberWidth + kFrameColumns);
    Shown.Height = static_cast<uint8_t>(Shown.Rows + 2);
    Shown.Left = static_cast<uint8_t>((s.Columns - Shown.Width) / 2);
    Shown.BoxTop = static_cast<uint8_t>((s.Rows - 1 - Shown.Height) / 2);
}

void scroll_to_cursor() {
    if (Shown.Cursor < Shown.Top) Shown.Top = Shown.Cursor;
    if (Shown.Cursor >= Shown.Top + Shown.Rows) Shown.Top = Shown.Cursor - Shown.Rows + 1;
    Shown.Top =
        clamp(Shown.Top, 1, Shown.Count - Shown.Rows + 1 > 1 ? Shown.Count - Shown.Rows + 1 : 1);
}

void move_to(int item) {
    Shown.Cursor = clamp(item, 1, Shown.Count > 0 ? Shown.Count : 1);
    scroll_to_cursor();
}

bool marked(int item) {
    return Shown.Length[item] > 0 &&
           dos_far_byte(Shown.Segment, Shown.Start[item]) == static_cast<uint8_t>(kMarked);
}

// Writes a NUL-terminated text of KOBHOST's own at column, row.
void border_text(uint8_t column, uint8_t row, const char* text, uint8_t colour) {
    screen_text(column, row, text, static_cast<uint16_t>(text_length(text)), colour);
}

void draw_item(int line) {
    int item = Shown.Top + line;
    uint8_t row = static_cast<uint8_t>(Shown.BoxTop + 1 + line);
    uint8_t inner = static_cast<uint8_t>(Shown.Left + 1);
    uint8_t colour = item == Shown.Cursor && Shown.Count > 0 ? kBarColour : kBoxColour;
    screen_fill(inner, row, static_cast<uint16_t>(Shown.Width - 2), ' ', colour);
    if (item > Shown.Count) return;
    char text[kLineBytes];
    uint16_t digits = static_cast<uint16_t>(platform_format(text, sizeof text, "%d", item));
    screen_text(static_cast<uint8_t>(inner + 1 + Shown.NumberWidth - digits), row, text, digits,
                colour);
    uint16_t n = far_piece(Shown.Segment, Shown.Start[item], Shown.TextWidth, text);
    screen_text(static_cast<uint8_t>(inner + 2 + Shown.NumberWidth), row, text, n, colour);
}

// The hint line cut to columns: its first pieces (parted by two blanks) go
// until it fits, so that its last, the way out, stays.
const char* fitted_hint(const char* hint, uint16_t columns) {
    const char* p = hint;
    while (text_length(p) > columns) {
        const char* gap = p + 1;
        while (*gap != '\0' && !(gap[0] == ' ' && gap[1] == ' ')) ++gap;
        if (*gap == '\0') break;
        p = gap + 1;
    }
    return p;
}

void draw_menu() {
    screen_frame(Shown.Left, Shown.BoxTop, Shown.Width, Shown.Height, kBoxColour);
    char text[kLineBytes];
    uint16_t n =
        far_piece(Shown.Segment, Shown.Start[0], static_cast<uint16_t>(Shown.Width - 4), text);
    screen_text(static_cast<uint8_t>(Shown.Left + 2), Shown.BoxTop, text, n, kTitleColour);
    for (int line = 0; line < Shown.Rows; ++line) draw_item(line);
    uint8_t bottom = static_cast<uint8_t>(Shown.BoxTop + Shown.Height - 1);
    int marks = 0;
    for (int item = 1; item <= Shown.Count; ++item) marks += marked(item) ? 1 : 0;
    if (marks > 0) {
        platform_format(text, sizeof text, kTextDosMarked, marks);
        border_text(static_cast<uint8_t>(Shown.Left + 2), bottom, text, kBoxColour);
    }
    if (Shown.Count > Shown.Rows) {
        int last = Shown.Top + Shown.Rows - 1;
        n = static_cast<uint16_t>(
            platform_format(text, sizeof text, kTextDosScroll, Shown.Top, last, Shown.Count));
        if (n + 4 <= Shown.Width)
            border_text(static_cast<uint8_t>(Shown.Left + Shown.Width - 2 - n), bottom, text,
                        kBoxColour);
    }
    uint8_t hint_row = static_cast<uint8_t>(Shown.Screen.Rows - 1);
    char title[kLineBytes];
    uint16_t title_length = far_piece(Shown.Segment, Shown.Start[0], kLineBytes - 1, title);
    bool drives = false;
    for (uint16_t i = 0; i + kDriveMarkBytes <= title_length; ++i) {
        drives = drives || bytes_equal(title + i, kDriveMark, kDriveMarkBytes);
    }
    const char* hint = fitted_hint(drives ? kTextDosHintDrives : kTextDosHint, Shown.Screen.Columns);
    screen_fill(0, hint_row, Shown.Screen.Columns, ' ', kHintColour);
    border_text(0, hint_row, hint, kHintColour);
}

// Lines of text at most width bytes, cut at a line feed or, where the next
// character would pass width, after the line's last blank (or before that
// character when the line has none); calls line(start, length) for each.
template <typename OnLine>
void each_line(const char* text, uint16_t length, uint16_t width, OnLine&& line) {
    uint16_t start = 0;
    uint16_t end = 0;
    int blank = -1;  // the last blank of the line so far
    for (Cp932Walk w(text, length); !w.done(); w.next()) {
        if (w.is('\n')) {
            line(start, static_cast<uint16_t>(w.At - start));
            start = end = static_cast<uint16_t>(w.At + 1);
            blank = -1;
            continue;
        }
        if (w.At + w.Size - start > width) {
            uint16_t cut = blank >= 0 ? static_cast<uint16_t>(blank) : static_cast<uint16_t>(w.At);
            line(start, static_cast<uint16_t>(cut - start));
            start = static_cast<uint16_t>(blank >= 0 ? cut + 1 : cut);
            blank = -1;
        }
        if (w.is(' ')) blank = w.At;
        end = static_cast<uint16_t>(w.At + w.Size);
    }
    if (end > start || start == 0) line(start, static_cast<uint16_t>(length - start));
}

// Draws text in a box of colour in the middle of a screen of size s, with
// title and footer on its edges.
void text_box(ScreenSize s, const char* text, uint16_t length, const char* title,
              const char* footer, uint8_t colour) {
    uint16_t width = static_cast<uint16_t>(s.Columns - kMessageMargin - 2);
    uint16_t lines = 0, longest = 0;
    each_line(text, length, width, [&](uint16_t, uint16_t n) {
        ++lines;
        if (n > longest) longest = n;
    });
    uint16_t footer_length = static_cast<uint16_t>(text_length(footer));
    if (footer_length + 2 > longest) longest = static_cast<uint16_t>(footer_length + 2);
    if (lines > s.Rows - 2) lines = static_cast<uint16_t>(s.Rows - 2);
    uint8_t box_width = static_cast<uint8_t>(longest + kMessageMargin);
    uint8_t box_height = static_cast<uint8_t>(lines + 2);
    uint8_t left = static_cast<uint8_t>((s.Columns - box_width) / 2);
    uint8_t top = static_cast<uint8_t>((s.Rows - box_height) / 2);
    screen_frame(left, top, box_width, box_height, colour);
    uint8_t row = static_cast<uint8_t>(top + 1);
    each_line(text, length, width, [&](uint16_t start, uint16_t n) {
        if (row < top + box_height - 1)
            screen_text(static_cast<uint8_t>(left + 2), row++, text + start, n, colour);
    });
    border_text(static_cast<uint8_t>(left + 2), top, title, colour);
    border_text(static_cast<uint8_t>(left + box_width - 2 - footer_length),
                static_cast<uint8_t>(top + box_height - 1), footer, colour);
}

// The key the BIOS reported: its character, or the name of its scan code
// (0 for a key the menu has no name for).
MenuKey menu_key_of(const Input& input) {
    uint8_t c = input.Char == kGreyKeyChar ? 0 : input.Char;
    if (c != 0) return c;
    for (const ScanKey& k : kScanKeys) {
        if (k.Scan == input.Scan) return k.Key;
    }
    return 0;
}

// A digit jumps to the item with that number, or with the number it makes
// with the digit typed just before it.
void jump_to_digit(int digit) {
    uint32_t now = screen_ticks();
    DigitJump jump = menu_digit_jump(Shown.LastDigit, now - Shown.LastDigitTick <= kDigitPairTicks,
                                     digit, [](int item) { return item <= Shown.Count; });
    if (jump.Item != 0) move_to(jump.Item);
    Shown.LastDigit = jump.LastDigit;
    Shown.LastDigitTick = now;
}

void show_keys() {
    text_box(Shown.Screen, kTextDosHelp, static_cast<uint16_t>(text_length(kTextDosHelp)),
             kTextDosHelpTitle, kTextDosPressKey, kHelpColour);
    screen_input();
    screen_restore();
}

// What a key that answers nothing leaves: -2 is KOB's own code, never the
// host's, so it cannot be mistaken for an answer.
constexpr MenuReply kNotDone = {kMenuOutOfMemory, 0};

MenuReply apply(MenuAction action) {
    MenuReply reply = {};
    if (menu_action_reply(action, static_cast<int16_t>(Shown.Cursor), Shown.HostVersion, &reply))
        return reply;
    switch (action) {
        case MenuAction::Up:
            move_to(Shown.Cursor - 1);
            break;
        case MenuAction::Down:
            move_to(Shown.Cursor + 1);
            break;
        case MenuAction::PageUp:
            move_to(Shown.Cursor - Shown.Rows);
            break;
        case MenuAction::PageDown:
            move_to(Shown.Cursor + Shown.Rows);
            break;
        case MenuAction::Home:
            move_to(1);
            break;
        case MenuAction::End:
            move_to(Shown.Count);
            break;
        case MenuAction::Help:
            show_keys();
            break;
        default:  // no filter here to find with; a digit is the caller's
            break;
    }
    return kNotDone;
}

// A click on an item's line moves the cursor there; a double click chooses it.
MenuReply click(const Input& input) {
    int line = input.Row - (Shown.BoxTop + 1);
    bool inside = input.Column > Shown.Left && input.Column < Shown.Left + Shown.Width - 1;
    if (!inside || line < 0 || line >= Shown.Rows || Shown.Top + line > Shown.Count)
        return kNotDone;
    move_to(Shown.Top + line);
    return input.Double ? apply(MenuAction::Choose) : kNotDone;
}

}  // namespace

MenuReply person_menu(uint16_t segment, uint16_t offset, int16_t cursor, uint16_t host_version) {
    Shown.Screen = screen_open();
    Shown.HostVersion = host_version;
    Shown.LastDigit = -1;
    read_record(segment, offset);
    Shown.Top = 1;
    move_to(cursor);
    MenuReply reply = kNotDone;
    while (reply.Result == kNotDone.Result) {
        draw_menu();
        Input input = screen_input();
        if (input.Kind == InputKind::Click) {
            reply = click(input);
            continue;
        }
        MenuKey key = menu_key_of(input);
        MenuAction action = menu_action_for_key(key);
        if (action == MenuAction::Digit) {
            jump_to_digit(key - '0');
        } else {
            reply = apply(action);
        }
    }
    screen_close();
    return reply;
}

void person_message(uint16_t segment, uint16_t offset) {
    char sent[kMessageBytes];
    uint16_t n = 0;
    while (n < sizeof sent && offset + uint32_t{n} < kSegmentBytes &&
           (sent[n] = static_cast<char>(dos_far_byte(segment, static_cast<uint16_t>(offset + n)))) != '\0')
        ++n;
    char text[kMessageBytes];
    if (screen_english()) {
        n = english_form(sent, n, text, sizeof text);
    } else {
        bytes_copy(text, sent, n);
    }
    n = screen_drawable(text, n);
    ScreenSize s = screen_open();
    text_box(s, text, n, "", kTextDosPressKey, kMessageColour);
    screen_input();
    screen_close();
}

void person_notice(const char* text) {
    person_message(dos_segment(), near_offset(text));
}
