#include "kob-host/terminal/preview_pane.h"

#include <time.h>

#include <algorithm>

#include "kob-host/preview/entry_preview.h"
#include "kob-host/records/language.h"
#include "kob-host/terminal/display_text.h"
#include "kob-host/terminal/terminal_screen.h"
#include "kob-host/terminal/terminal_state.h"
#include "protocol/host_protocol.h"
#include "protocol/menu_record.h"

namespace {

// The pane's frame takes two rows and two columns; its text stands one
// column in from the frame on each side.
constexpr int kFrameCells = 2;
constexpr int kTextMargin = 1;
// A head line that wraps goes on this far in.
constexpr int kWrapIndent = 2;

// The pane's inside: the rows and columns its text has.
int inner_rows(const ScreenArea& a) { return a.Rows - kFrameCells; }
int inner_columns(const ScreenArea& a) { return a.Columns - kFrameCells - 2 * kTextMargin; }

// How much one preview keeps for a pane of area's size: no more names or
// lines than its rows can show.
PreviewLimits limits_for(const ScreenArea& area) {
    auto rows = static_cast<size_t>(std::max(inner_rows(area), 1));
    return {.Names = rows, .Lines = rows};
}

// True when item has the form of an entry's item ("%c%-32s:%s"): a mark,
// the path column and the ':' after it. The empty menu's one line
// ("Nothing ") has not, and nothing opens from it.
bool is_entry_item(const std::string& item) {
    return item.size() > kPathColumnWidth + 1 && (item[0] == kMarked || item[0] == kUnmarked) &&
           item.find(':', kPathColumnWidth + 1) != std::string::npos;
}

// The item whose preview the pane shows: the cursor's, when a line shows
// it and it is an entry's.
int previewed_item(const MenuScreen& s, const MenuModel& m) {
    bool shown = m.Count > 0 && menu_cursor_row(m) >= 0 && m.Cursor <= static_cast<int>(s.Items.size());
    return shown && is_entry_item(s.Items[m.Cursor - 1]) ? m.Cursor : 0;
}

// The screen lines of a preview's text for columns: the head wrapped, the
// body cut, a blank line between them.
std::vector<DisplayText> pane_lines(const PreviewText& text, int columns) {
    std::vector<DisplayText> lines;
    for (const std::string& line : text.Head) {
        for (DisplayText& part : display_wrap(display_decode_utf8(line), columns, kWrapIndent)) {
            lines.push_back(std::move(part));
        }
    }
    if (!text.Body.empty()) lines.emplace_back();
    for (const std::string& line : text.Body) lines.push_back(display_decode_utf8(line));
    return lines;
}

}  // namespace

void PreviewPane::start_menu(const std::vector<bool>& read_only) {
    asked_item_ = 0;
    to_ask_ = false;
    text_.reset();
    read_only_ = read_only;
}

bool PreviewPane::toggle_key(const Key& key, const MenuModel& m) {
    if (!offered() || key.Kind != KeyKind::Key || key.Code != kPaneKey || m.Finding) return false;
    chosen_ = !pane_shown(COLS, chosen_);
    return true;
}

MenuLayout PreviewPane::layout(MenuScreen* s, ScreenArea* pane) const {
    MenuLayout whole = menu_screen_layout(s, LINES, COLS);
    bool shown = offered() && pane_shown(COLS, chosen_);
    ScreenSplit split = screen_split(LINES, COLS, whole.Width, whole.Height, shown);
    *pane = split.Pane;
    if (split.Pane.Rows == 0) return whole;
    // The menu's area with the status line's row, which it lays out below
    // itself; that line stays on the screen's last row. A narrow area cuts
    // the menu's items as a narrow screen would.
    MenuLayout l = menu_screen_layout(s, split.Menu.Rows + 1, split.Menu.Columns);
    l.StatusRow = LINES - 1;
    return l;
}

void PreviewPane::show(const MenuScreen& s, const MenuModel& m, const ScreenArea& area, bool whole) {
    if (area.Rows == 0) return;
    int item = previewed_item(s, m);
    PreviewLimits limits = limits_for(area);
    bool resized = limits.Names != asked_limits_.Names || limits.Lines != asked_limits_.Lines;
    if (item != asked_item_ || (item != 0 && resized)) {
        asked_item_ = item;
        asked_limits_ = limits;
        text_.reset();
        to_ask_ = item != 0;
        // A move over a menu on the screen has the worker look while its
        // frame is sent; a menu drawn whole waits for nothing of it.
        if (!whole && worker_) ask(s);
    }
    draw(area, whole);
}

void PreviewPane::ask(const MenuScreen& s) {
    if (!to_ask_) return;
    to_ask_ = false;
    if (!error_.empty()) return;
    if (!worker_) {
        worker_ = std::make_unique<PreviewWorker>(asked_limits_);
        if (!worker_->started(&error_)) return;
    }
    worker_->set_limits(asked_limits_);
    PreviewRequest request = {.DosPath = std::string(item_path_token(s.Items[asked_item_ - 1])),
                              .ReadOnly = static_cast<size_t>(asked_item_) <= read_only_.size() &&
                                          read_only_[asked_item_ - 1]};
    worker_->ask(*setup_.Drives, request, preview_local_time(time(nullptr)));
}

int PreviewPane::ready_fd() const { return worker_ && error_.empty() ? worker_->ready_fd() : -1; }

void PreviewPane::take() {
    if (!worker_) return;
    if (std::optional<EntryPreview> p = worker_->take()) text_ = preview_text(*p);
}

void PreviewPane::hold() {
    if (worker_ && error_.empty()) worker_->hold();
    // A preview dropped half made is asked for again at the next showing.
    asked_item_ = 0;
    to_ask_ = false;
}

std::vector<PreviewPane::Row> PreviewPane::rows_for(const ScreenArea& area) const {
    PreviewText shown;
    if (!error_.empty()) {
        shown.Head.push_back(error_);
    } else if (asked_item_ != 0) {
        shown = text_.value_or(PreviewText{.Head = {preview_pending_text()}, .Body = {}});
    }
    std::vector<DisplayText> lines = pane_lines(shown, inner_columns(area));
    std::vector<Row> rows(static_cast<size_t>(std::max(inner_rows(area), 0)));
    for (size_t row = 0; row < rows.size() && row < lines.size(); ++row) {
        const DisplayText& line = lines[row];
        rows[row].Text = display_string(line).substr(0, display_fit(line, inner_columns(area)));
        // The first line names what Enter opens.
        rows[row].Bold = row == 0 && text_.has_value();
    }
    return rows;
}

void PreviewPane::draw(const ScreenArea& area, bool whole) {
    std::vector<Row> rows = rows_for(area);
    // A screen drawn anew is blank where the pane stands; a pane of another
    // size has every row put again.
    if (whole) on_screen_.assign(rows.size(), Row{});
    bool every_row = rows.size() != on_screen_.size();
    if (!whole && !every_row && rows == on_screen_) return;
    int y = getcury(stdscr), x = getcurx(stdscr);
    wattrset(stdscr, A_NORMAL);
    if (whole || every_row) {
        draw_frame(area.Top, area.Left, area.Rows, area.Columns);
        put_text(area.Top, area.Left + 2, display_decode_utf8(" " + tr_utf8("preview") + " "), area.Columns - 4);
    }
    for (size_t row = 0; row < rows.size(); ++row) {
        if (!every_row && rows[row] == on_screen_[row]) continue;
        int line = area.Top + 1 + static_cast<int>(row);
        wattrset(stdscr, A_NORMAL);
        mvwhline(stdscr, line, area.Left + 1, ' ', area.Columns - kFrameCells);
        wattrset(stdscr, rows[row].Bold ? A_BOLD : A_NORMAL);
        mvwaddnwstr(stdscr, line, area.Left + 1 + kTextMargin, rows[row].Text.c_str(),
                    static_cast<int>(rows[row].Text.size()));
    }
    on_screen_ = std::move(rows);
    wattrset(stdscr, A_NORMAL);
    wmove(stdscr, y, x);
    // Into the frame the caller sends: the menu's own note of stdscr came
    // before the pane was drawn.
    wnoutrefresh(stdscr);
}
