// The terminal host: kob-host's answers for a person at a terminal.
//
// Without --script, kob-host shows KOB's menus and messages on the controlling
// terminal with ncursesw and takes the person's keys there, so that standard
// output stays free for the paths --print writes. The screen stays in curses mode
// from one call to the next, so that a menu rebuilt after every toggle does not
// flicker, and is restored when KOB ends, also when a stop signal (Ctrl-C
// among them, stop_signal.h) ends the run: the menu then returns at once and
// the run winds down as usual. The menu's logic lives in menu_model.h (with
// menu_filter.h and menu_help.h), the keys' decoding in key_decoder.h and the
// text's in display_text.h. The curses side is in four rooms: the input
// (terminal_input.h), the screen (terminal_screen.h), the menu view
// (menu_view.h) and the boxes (terminal_box.h); this class runs them, with
// the preview pane beside the menu (preview_pane.h).
// Messages returned in *err carry no
// "kob-host:" prefix; the caller adds it.

#ifndef KOB_KOB_HOST_TERMINAL_TERMINAL_HOST_H_
#define KOB_KOB_HOST_TERMINAL_TERMINAL_HOST_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/host_protocol.h"

// The terminal in curses mode and what one call leaves for the next
// (terminal_state.h).
struct TerminalState;
// The preview pane and what it needs from the run (preview_pane.h).
class PreviewPane;
struct PaneSetup;

class TerminalHost {
  public:
    TerminalHost();
    ~TerminalHost();  // restores the terminal
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // Opens the controlling terminal (kTerminalDevice), on which the host
    // draws and reads keys whatever standard input and output are. Cheap,
    // and it decides whether a menu can be shown at all: done first, before
    // the program starts. Returns false with a message when there is no
    // controlling terminal; the caller then exits with 125.
    bool open(std::string* err);

    // Opens the terminal unless open did; sets LC_CTYPE from the environment
    // and enters curses mode there (cbreak, so that Ctrl-C still interrupts;
    // the keyboard's bytes decoded by key_decode, so that Esc is answered
    // within 50 ms; SGR mouse reports on). Returns false with a message when
    // there is no controlling terminal or it cannot be started (an unknown
    // TERM); the caller then exits with 125. REQUIRES: the stop signals'
    // handlers are installed, so that curses leaves those signals alone.
    bool start(std::string* err);

    // Restores the terminal, and closes it. Safe to call more than once; the
    // destructor calls it.
    void stop();

    // Shows a menu record: entries[0] is the title, entries[1..] the items
    // (CP932 bytes), width the record's width byte, cursor the starting
    // position (from 1, clamped to the items). host_version is what the
    // installation check reports (100 x major + minor): below
    // kPositionHostVersion (protocol/host_protocol.h) a toggle
    // answers the item's index from 0 instead of its position.
    MenuReply menu(uint8_t width, const std::vector<std::string>& entries, int16_t cursor,
                           uint16_t host_version);

    // Shows a message box with a CP932 text over the screen until a key is
    // pressed; the next menu redraws the screen.
    void message(const std::string& text);

    // Shows kob-host's own UTF-8 text, which may hold the characters a
    // person wrote, in a box as message() does.
    void notice(const std::string& utf8);

    // Shows kob-host's own UTF-8 text in a box over the first menu, when it
    // appears; the menu then takes the keys.
    void notice_at_first_menu(const std::string& utf8);

    // Watches fd, which becomes readable or hangs up when the program ends
    // (a pidfd of it, or the link), while a menu or a message waits for a
    // key: when the program ends, the menu is left and the message closed at
    // once, without a key.
    void watch_link(int fd);

    // Names the definition file KOB reads its entries from (a local path),
    // so that each menu shows which of its items open read-only
    // (read_only_items.h); without it no item shows the sign.
    void read_entries_from(const std::string& path);

    // Rings the terminal bell (signal 5).
    void bell();

    // Gives the menus a preview pane on setup's drives; without it they
    // have none. REQUIRES: the drives outlive the host.
    void set_preview(const PaneSetup& setup);

  private:
    std::unique_ptr<TerminalState> state_;
    std::unique_ptr<PreviewPane> pane_;
};

// The controlling terminal, on which the host draws and reads its keys, so
// that standard output is free for --print.
inline constexpr char kTerminalDevice[] = "/dev/tty";

#endif  // KOB_KOB_HOST_TERMINAL_TERMINAL_HOST_H_
