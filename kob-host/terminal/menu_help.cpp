#include "kob-host/terminal/menu_help.h"

#include <stdint.h>

#include <algorithm>

#include "kob-host/records/language.h"
#include "kob-host/terminal/display_text.h"
#include "kob_texts.h"

namespace {

// The part of a per-drive menu's title that names its drive.
constexpr std::string_view kDriveMark = "Drive[";

// The menus whose hint line names a key.
enum class HintFor : uint8_t {
    Every,    // every menu
    Drives,   // a menu with drives
    Preview,  // a view with the preview pane
};

// A hint and when it gives way to a narrow screen: 1 first, then 2 and on;
// 0 never.
struct Hint {
    const char* Text;
    int Drop;
    HintFor For;
};

constexpr Hint kHints[] = {
    {.Text = kTextTermHintMove, .Drop = 6, .For = HintFor::Every},
    {.Text = kTextTermHintMark, .Drop = 4, .For = HintFor::Every},
    {.Text = kTextTermHintOpen, .Drop = 5, .For = HintFor::Every},
    {.Text = kTextTermHintDrive, .Drop = 2, .For = HintFor::Drives},
    {.Text = kTextTermHintFind, .Drop = 3, .For = HintFor::Every},
    {.Text = kTextTermHintPreview, .Drop = 1, .For = HintFor::Preview},
    {.Text = kTextTermHintHelp, .Drop = 0, .For = HintFor::Every},
    {.Text = kTextTermHintQuit, .Drop = 0, .For = HintFor::Every},
};

bool offered(const Hint& h, const HintKeys& keys) {
    switch (h.For) {
        case HintFor::Every: return true;
        case HintFor::Drives: return keys.Drives;
        case HintFor::Preview: return keys.Preview;
    }
    return false;
}

int width_of(std::string_view cp932) { return display_width(display_decode(cp932)); }

std::string join_hints(const std::vector<const Hint*>& hints) {
    std::string line = " ";
    for (const Hint* h : hints) {
        if (h != hints.front()) line += kTextTermHintGap;
        line += screen_text(h->Text);
    }
    return line + " ";
}

// Drops the hint that gives way first; false when none may go.
bool drop_one(std::vector<const Hint*>* hints) {
    // The kept hints (0) sort after every other.
    auto first = std::min_element(hints->begin(), hints->end(), [](const Hint* a, const Hint* b) {
        return a->Drop != 0 && (b->Drop == 0 || a->Drop < b->Drop);
    });
    if (first == hints->end() || (*first)->Drop == 0) return false;
    hints->erase(first);
    return true;
}

}  // namespace

bool menu_has_drives(std::string_view title) { return title.find(kDriveMark) != std::string_view::npos; }

std::string menu_hint_line(const HintKeys& keys, int columns) {
    std::vector<const Hint*> hints;
    for (const Hint& h : kHints) {
        if (offered(h, keys)) hints.push_back(&h);
    }
    std::string line = join_hints(hints);
    while (width_of(line) > columns && drop_one(&hints)) line = join_hints(hints);
    return line;
}

namespace {

// The help text's lines, each split at its TAB into the keys and what they do
// (empty for a line without one).
void help_rows(std::vector<std::string>* keys, std::vector<std::string>* what) {
    std::string_view text = screen_text(kTextTermHelp);
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        size_t tab = line.find('\t');
        keys->emplace_back(line.substr(0, tab));
        what->emplace_back(tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1));
        start = end + 1;
    }
}

// The blanks between the keys and what they do.
constexpr int kHelpGap = 2;

}  // namespace

int menu_help_column() {
    std::vector<std::string> keys, what;
    help_rows(&keys, &what);
    int column = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!what[i].empty()) column = std::max(column, width_of(keys[i]));
    }
    return column + kHelpGap;
}

std::vector<std::string> menu_help_lines(bool stacked) {
    std::vector<std::string> keys, what;
    help_rows(&keys, &what);
    int column = menu_help_column();
    std::vector<std::string> lines;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (what[i].empty()) {
            lines.push_back(keys[i]);
        } else if (stacked) {
            lines.push_back(keys[i]);
            lines.push_back(std::string(kHelpStackedIndent, ' ') + what[i]);
        } else {
            lines.push_back(keys[i] + std::string(column - width_of(keys[i]), ' ') + what[i]);
        }
    }
    return lines;
}
