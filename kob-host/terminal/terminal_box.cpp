#include "kob-host/terminal/terminal_box.h"

#include <algorithm>
#include <vector>

#include "kob-host/records/language.h"
#include "kob-host/terminal/display_text.h"
#include "kob-host/terminal/key_decoder.h"
#include "kob-host/terminal/menu_help.h"
#include "kob-host/terminal/terminal_input.h"
#include "kob-host/terminal/terminal_screen.h"
#include "kob-host/terminal/text_format.h"
#include "kob_texts.h"

namespace {

// How a box's text is written: KOB's and the catalog's CP932, or UTF-8,
// which kob-host's own texts use to show the characters a person wrote.
enum class BoxEncoding { Cp932, Utf8 };

// The message's lines, each at most columns wide, wrapped where
// display_wrap wraps with indent blanks before the lines a wrap begins;
// '\n' starts a new line.
std::vector<DisplayText> message_lines(const std::string& text, BoxEncoding encoding, int columns, int indent) {
    std::vector<DisplayText> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string piece = text.substr(start, end == std::string::npos ? end : end - start);
        DisplayText decoded = encoding == BoxEncoding::Utf8 ? display_decode_utf8(piece) : display_decode(piece);
        for (DisplayText& line : display_wrap(decoded, columns, indent)) lines.push_back(line);
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// Frame (2) and a blank on each side (2), as columns around a message.
constexpr int kMessageMargin = 4;

// Keeps the screen as it is now as the backdrop of the boxes to come.
void save_backdrop(TerminalState* t) {
    if (t->Backdrop != nullptr) delwin(t->Backdrop);
    t->Backdrop = dupwin(stdscr);
}

// Puts the backdrop back on the screen, or clears the screen when there is
// none of the screen's size (before the first menu, after a resize).
void restore_backdrop(const TerminalState* t) {
    WINDOW* b = t->Backdrop;
    if (b != nullptr && getmaxy(b) == LINES && getmaxx(b) == COLS) {
        overwrite(b, stdscr);
    } else {
        werase(stdscr);
    }
}

// A box's text as laid out for the screen: its lines, the rows it shows at
// once, and the first of them shown.
struct BoxText {
    std::vector<DisplayText> Lines;
    int Rows;
    int First;
};

BoxText box_text(const std::string& text, BoxEncoding encoding, int indent, int first) {
    BoxText b = {.Lines = message_lines(text, encoding, std::max(COLS - kMessageMargin - 2, 1), indent),
                 .Rows = 0,
                 .First = 0};
    int count = static_cast<int>(b.Lines.size());
    b.Rows = std::max(std::min(count, LINES - 2), 1);
    b.First = std::clamp(first, 0, std::max(count - b.Rows, 0));
    return b;
}

bool box_scrolls(const BoxText& b) { return static_cast<int>(b.Lines.size()) > b.Rows; }

// A box over the backdrop with the text's rows from First on and " press a
// key " on its bottom edge, and at its right, when the text is longer than
// the box, the lines shown; title, when not empty, on its top edge. It goes
// to the terminal in one write.
void draw_message(TerminalState* t, const BoxText& b, const std::string& title) {
    std::string where;
    int count = static_cast<int>(b.Lines.size());
    if (box_scrolls(b)) where = text_format(kTextTermScrollPosition, b.First + 1, b.First + b.Rows, count);
    int inner = std::max(display_width(display_decode(screen_text(kTextTermPressKey))) + static_cast<int>(where.size()),
                         display_width(display_decode(title)));
    for (const DisplayText& line : b.Lines) inner = std::max(inner, display_width(line));
    int width = std::min(inner + kMessageMargin, COLS);
    int height = std::min(b.Rows + 2, LINES);
    int top = std::max((LINES - height) / 2, 0);
    int left = std::max((COLS - width) / 2, 0);
    if (t->MenuOnScreen) {
        // The screen is the menu's still: it becomes the backdrop now,
        // once, rather than after every frame of the menu.
        save_backdrop(t);
        t->MenuOnScreen.reset();
    }
    restore_backdrop(t);
    clear_inside(top, left, height, width);
    draw_frame(top, left, height, width);
    for (int i = 0; i < height - 2; ++i) put_text(top + 1 + i, left + 2, b.Lines[b.First + i], width - 4);
    put_ascii(top + height - 1, left + 2, screen_text(kTextTermPressKey), width - 4);
    if (!where.empty()) {
        int x = std::max(left + width - 2 - static_cast<int>(where.size()), left + 1);
        put_ascii(top + height - 1, x, where, width - 2);
    }
    if (!title.empty()) put_ascii(top, left + 2, title, width - 4);
    wrefresh(stdscr);
}

// True when a key closes a box: any key or click, but not a sequence read
// and ignored, nor a button's release.
bool closes_box(const Key& key) {
    return key.Kind == KeyKind::Key || (key.Kind == KeyKind::Mouse && key.Mouse.Press);
}

// How far a key moves a box whose text is longer than the box (↑ ↓ PgUp
// PgDn, and the wheel); 0 for a key that does not scroll, which closes it.
int box_scroll_by(const BoxText& b, const Key& key) {
    if (key.Kind == KeyKind::Mouse && key.Mouse.Press) {
        if (key.Mouse.Button == kWheelUp) return -1;
        if (key.Mouse.Button == kWheelDown) return 1;
        return 0;
    }
    if (key.Kind != KeyKind::Key) return 0;
    switch (key.Code) {
        case kKeyUp: return -1;
        case kKeyDown: return 1;
        case kKeyPageUp: return -b.Rows;
        case kKeyPageDown: return b.Rows;
        default: return 0;
    }
}

// Shows text in a box until a key closes it, as show_box does.
bool show_text_box(TerminalState* t, const std::string& text, BoxEncoding encoding, const std::string& title,
                   int indent) {
    int first = 0;
    for (;;) {
        BoxText b = box_text(text, encoding, indent, first);
        first = b.First;
        draw_message(t, b, title);
        Key key;
        Input in = wait_input(t, &key);
        if (in == Input::LinkGone || in == Input::TerminalGone || in == Input::Stopped)
            return false;
        if (in != Input::Key) continue;  // a resize lays the box out again
        int by = box_scrolls(b) ? box_scroll_by(b, key) : 0;
        if (by != 0) {
            first += by;
            continue;
        }
        if (closes_box(key)) return true;
    }
}

}  // namespace

bool show_box(TerminalState* t, const std::string& text, const std::string& title, int indent) {
    return show_text_box(t, text, BoxEncoding::Cp932, title, indent);
}

bool show_utf8_box(TerminalState* t, const std::string& utf8) {
    return show_text_box(t, utf8, BoxEncoding::Utf8, {}, 0);
}

bool show_help(TerminalState* t) {
    int column = menu_help_column();
    bool stacked = column * 2 > COLS - kMessageMargin - 2;
    std::string text;
    for (const std::string& line : menu_help_lines(stacked)) text += (text.empty() ? "" : "\n") + line;
    return show_box(t, text, screen_text(kTextTermHelpTitle), stacked ? kHelpStackedIndent : column);
}
