// The menu view: a menu record drawn with curses, and the person's keys and
// clicks on it turned into what the menu model (menu_model.h) does.
//
// The framed list stands where menu_layout puts it, with the status line (or
// the filter line) below; a key that only moves the cursor redraws the two
// rows it left and reached, anything else the whole menu.

#ifndef KOB_KOB_HOST_TERMINAL_MENU_VIEW_H_
#define KOB_KOB_HOST_TERMINAL_MENU_VIEW_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "kob-host/terminal/display_text.h"
#include "kob-host/terminal/key_decoder.h"
#include "kob-host/terminal/menu_model.h"
#include "kob-host/terminal/terminal_state.h"

// The menu as decoded for the screen, once per call.
struct MenuScreen {
    uint8_t RecordWidth;
    DisplayText Title;
    std::vector<std::string> Items;  // CP932, as KOB sent them
    std::vector<DisplayText> Shown;  // the same, decoded whole (item_whole) when first drawn; empty until then
    std::vector<ItemParts> Parts;    // the same, taken apart for a narrow screen
    bool PartsCut;  // Parts hold their paths and comments, decoded by the first layout that cuts an item
    int WidestShown;  // the columns the widest item takes whole (item_whole_width)
    int Marked;
    bool Drives;   // the menu names a drive, so the drive keys mean something
    bool Preview;  // the view has a preview pane, so p means something
};

// The menu of a record: entries[0] the title, entries[1..] the items (CP932),
// width the record's width byte; read_only[i] says item i + 1 opens
// read-only (read_only_items.h), for its sign (none when short).
MenuScreen menu_screen_make(uint8_t width, const std::vector<std::string>& entries,
                            const std::vector<bool>& read_only);

// The menu's layout in an area rows x columns at the screen's top left (the
// whole screen is LINES x COLS), with the columns of items too wide for it.
// The first layout that cuts an item takes the items apart (PartsCut): a
// menu whose items all fit never decodes their paths and comments again.
MenuLayout menu_screen_layout(MenuScreen* s, int rows, int columns);

// Brings the screen up to the menu: the cursor's two rows when only the
// cursor moved since the frame on the screen, else the whole menu, each
// item decoded the first time it is drawn (a long menu decodes the rows it
// shows). The frame is made ready but not sent: the caller adds the preview
// pane and sends it in one write (doupdate). True when the whole menu was
// drawn, on a screen erased first.
bool show_menu(TerminalState* t, MenuScreen* s, const MenuLayout& l, const MenuModel& m);

// A key in the menu: moves the cursor, opens the help box or the filter
// line, or gives the answer for KOB.
MenuAnswer menu_key(TerminalState* t, MenuModel* m, const MenuScreen& s, const MenuLayout& l,
                    const Key& key);

#endif  // KOB_KOB_HOST_TERMINAL_MENU_VIEW_H_
