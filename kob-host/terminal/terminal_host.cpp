#include "kob-host/terminal/terminal_host.h"

#include <stdlib.h>

#include <memory>
#include <span>

#include "kob-host/records/language.h"
#include "kob-host/terminal/key_decoder.h"
#include "kob-host/terminal/menu_model.h"
#include "kob-host/terminal/menu_view.h"
#include "kob-host/terminal/preview_pane.h"
#include "kob-host/terminal/read_only_items.h"
#include "kob-host/terminal/terminal_box.h"
#include "kob-host/terminal/terminal_input.h"
#include "kob-host/terminal/terminal_screen.h"
#include "kob-host/terminal/terminal_state.h"
#include "kob_texts.h"

TerminalHost::TerminalHost()
    : state_(std::make_unique<TerminalState>()), pane_(std::make_unique<PreviewPane>(PaneSetup{})) {}

TerminalHost::~TerminalHost() { stop(); }

bool TerminalHost::open(std::string* err) {
    TerminalState* t = state_.get();
    if (t->Fd >= 0) return true;
    if (screen_open_terminal(t)) return true;
    *err = tr(kTextTermNoTerminal);
    return false;
}

bool TerminalHost::start(std::string* err) {
    TerminalState* t = state_.get();
    if (t->Active) return true;
    if (!open(err)) return false;
    ScreenStart started = screen_start(t);
    if (started == ScreenStart::Started) return true;
    const char* term = getenv("TERM");
    if (term == nullptr) term = "";
    if (started == ScreenStart::CannotMoveCursor) {
        *err = trf("the terminal (TERM=%s) cannot move the cursor, which the menu needs: set TERM to the "
                   "terminal's type, or give --script FILE",
                   term);
    } else {
        *err = trf(kTextTermStartFailed, term);
    }
    return false;
}

void TerminalHost::stop() {
    TerminalState* t = state_.get();
    if (t->Active) {
        screen_stop(t);
    } else {
        screen_close_terminal(t);  // opened, perhaps, but never started
    }
}

MenuReply TerminalHost::menu(uint8_t width, const std::vector<std::string>& entries,
                             int16_t cursor, uint16_t host_version) {
    TerminalState* t = state_.get();
    if (!t->Active) return {.Result = kMenuLeft, .Cursor = cursor};
    std::span<const std::string> items(entries.begin() + (entries.empty() ? 0 : 1), entries.end());
    std::vector<bool> read_only = read_only_items(t->EntriesPath, items);
    MenuScreen screen = menu_screen_make(width, entries, read_only);
    screen.Preview = pane_->offered();
    pane_->start_menu(read_only);
    ScreenArea pane_area;
    MenuLayout layout = pane_->layout(&screen, &pane_area);
    MenuModel model =
        menu_start(static_cast<int>(screen.Items.size()), cursor, layout.Rows, host_version);
    menu_set_filter(&model, screen.Items, t->KeptFilter);
    t->MenuOnScreen.reset();  // another menu: drawn whole
    for (;;) {
        // The menu first, then the pane as it stands: "looking…" until
        // the preview comes. A menu drawn whole has the worker asked only
        // once its frame is out, so that the frame waits for nothing of
        // the preview.
        bool whole = show_menu(t, &screen, layout, model);
        pane_->show(screen, model, pane_area, whole);
        doupdate();
        pane_->ask(screen);
        Key key;
        Input in = Input::Key;
        if (!t->StartNotice.empty()) {
            // Told over the first menu; the menu then takes its keys.
            std::string notice = std::move(t->StartNotice);
            t->StartNotice.clear();
            if (!show_utf8_box(t, notice)) in = Input::Stopped;
            key = Key{.Kind = KeyKind::Ignored, .Code = 0, .Char = 0, .Mouse = {}};
        } else {
            in = wait_input(t, &key, pane_->ready_fd());
        }
        MenuAnswer answer;
        if (in == Input::Preview) {
            pane_->take();
        } else if (in == Input::Resize || (in == Input::Key && pane_->toggle_key(key, model))) {
            t->MenuOnScreen.reset();
            layout = pane_->layout(&screen, &pane_area);
            menu_set_rows(&model, layout.Rows);
        } else if (in == Input::Key) {
            answer = menu_key(t, &model, screen, layout, key);
        } else {
            // The program or the terminal is gone, or a stop signal came:
            // leave the menu.
            answer = menu_apply(&model, MenuAction::Leave);
        }
        if (!answer) continue;
        // The host resolves KOB's paths once the answer is back: the
        // worker must be idle by then.
        pane_->hold();
        // A toggle shows the same menu again: it keeps the filter.
        t->KeptFilter = answer->Result == kMenuToggled ? model.Filter : std::string();
        return *answer;
    }
}

void TerminalHost::message(const std::string& text) {
    if (!state_->Active) return;
    show_box(state_.get(), text, {});
}

void TerminalHost::notice(const std::string& utf8) {
    if (state_->Active) show_utf8_box(state_.get(), utf8);
}

void TerminalHost::notice_at_first_menu(const std::string& utf8) { state_->StartNotice = utf8; }

void TerminalHost::read_entries_from(const std::string& path) { state_->EntriesPath = path; }

void TerminalHost::watch_link(int fd) { state_->LinkFd = fd; }

void TerminalHost::set_preview(const PaneSetup& setup) { pane_ = std::make_unique<PreviewPane>(setup); }

void TerminalHost::bell() {
    if (!state_->Active) return;
    beep();
}

