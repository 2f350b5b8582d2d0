// The menu's help: the hint line under the menu and the box of every key.
//
// The hint line names the main keys. However narrow the screen, it keeps
// "? help" and "Esc quit"; the hints between them and the cursor keys give
// way first. The help box, opened with ? or F1, lists every key. Texts are
// CP932, as all the terminal host's texts, and measured in screen columns.
// REQUIRES: the locale's LC_CTYPE is set, for the widths of the arrows.

#ifndef KOB_KOB_HOST_TERMINAL_MENU_HELP_H_
#define KOB_KOB_HOST_TERMINAL_MENU_HELP_H_

#include <string>
#include <string_view>
#include <vector>

// True when a menu's title (CP932) names a drive, as the per-drive menu's
// "Drive[C]" does: only there do the drive keys move to another drive. The
// merged menu of all drives names none.
bool menu_has_drives(std::string_view title);

// The keys that only some menus offer.
struct HintKeys {
    bool Drives = false;   // the menu names a drive (menu_has_drives)
    bool Preview = false;  // the view has a preview pane, which p shows or hides
};

// The hint line for a screen columns wide: the hints that fit, in their
// order, with a blank at each end; a key that keys does not offer is left
// out. The preview's hint goes first on a narrow screen, then the drives'.
// The line is wider than columns only when the two kept hints are.
std::string menu_hint_line(const HintKeys& keys, int columns);

// The help box's lines: each key and what it does, the descriptions lined up
// in one column; or, stacked for a narrow screen, each description on a line
// of its own under its keys, kHelpStackedIndent blanks in.
std::vector<std::string> menu_help_lines(bool stacked = false);

// How far a stacked description stands in.
inline constexpr int kHelpStackedIndent = 2;

// The screen column at which the help box's descriptions start, so that one
// that wraps can go on under itself.
int menu_help_column();

#endif  // KOB_KOB_HOST_TERMINAL_MENU_HELP_H_
