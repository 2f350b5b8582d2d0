// The preview pane: what Enter would open for the item under the cursor,
// beside the menu or under it (screen_split.h).
//
// The pane asks the preview worker (preview/preview_worker.h) for the item
// under the cursor whenever the cursor moves and goes back to the keys at
// once; it shows "looking…" until the worker's answer comes (its ready_fd
// is watched beside the keyboard), so a big folder never stalls the cursor.
// A menu's frame never waits for the preview: show() draws the pane's box
// and "looking…" into the frame, and only once the frame is sent does ask()
// start the worker (the first time) and hand it the item, so that neither
// the thread's start nor a look at the file comes before the menu is on
// the screen. A cursor move over a menu already there asks the running
// worker at once, so that it looks while the move's frame is sent. The
// pane keeps what its rows show and puts again only the rows that change,
// its frame only when the screen was drawn anew. It is the view's alone:
// the p key never reaches KOB, and nothing KOB is told depends on it.
// hold() must run before a menu's answer goes back to KOB,
// since the drives' folder names are shared with the host's own lookups.

#ifndef KOB_KOB_HOST_TERMINAL_PREVIEW_PANE_H_
#define KOB_KOB_HOST_TERMINAL_PREVIEW_PANE_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kob-host/drives/drive_paths.h"
#include "kob-host/preview/preview_text.h"
#include "kob-host/preview/preview_worker.h"
#include "kob-host/terminal/key_decoder.h"
#include "kob-host/terminal/menu_model.h"
#include "kob-host/terminal/menu_view.h"
#include "kob-host/terminal/screen_split.h"

// The key that shows or hides the pane: the view's own, never KOB's.
inline constexpr MenuKey kPaneKey = 'p';

// What the pane needs from the run.
struct PaneSetup {
    const DriveMap* Drives = nullptr;  // the run's drives; null: no pane
    std::optional<bool> Shown;         // --preview, --no-preview; none: by the screen's width
};

class PreviewPane {
  public:
    explicit PreviewPane(PaneSetup setup) : setup_(std::move(setup)) {}

    // Starts a showing of a menu whose items open read-only where
    // read_only says (read_only_items.h): the item under the cursor is
    // asked for anew.
    void start_menu(const std::vector<bool>& read_only);

    // True when the menus have the pane: it may be shown.
    bool offered() const { return setup_.Drives != nullptr; }

    // True when key, in the menu m, shows or hides the pane; it has then.
    bool toggle_key(const Key& key, const MenuModel& m);

    // The menu's layout on the screen as it is now, beside or above the
    // pane when that shows; the pane's area goes to *pane (no rows: none).
    // A layout that cuts an item takes s's items apart (menu_screen_layout).
    MenuLayout layout(MenuScreen* s, ScreenArea* pane) const;

    // Brings the pane in area up to the menu m, for the frame the caller
    // sends: when the cursor's item is another than the one shown, or the
    // pane's size changed, the pane shows "looking…" for it and notes it
    // for ask(). whole says the screen was drawn anew (menu_view.h's
    // show_menu): the frame is drawn again, and every row, and nothing is
    // asked; else a worker already running is asked at once. Looks at no
    // file itself. Nothing when area has no rows.
    void show(const MenuScreen& s, const MenuModel& m, const ScreenArea& area, bool whole);

    // Asks the worker for the item that show() noted, starting the worker
    // the first time; nothing when none waits. Called once the frame is
    // sent, so that the frame waits for neither.
    void ask(const MenuScreen& s);

    // A descriptor readable while a preview waits to be taken; -1 when no
    // preview was asked for.
    int ready_fd() const;

    // Takes the preview that ready_fd said was done, for the next show.
    void take();

    // Stops the preview in hand and waits until the worker is idle.
    // REQUIRES: called before the menu's answer goes back to KOB.
    void hold();

  private:
    // One row of the pane's inside as the screen shows it: the characters
    // put there, and whether they are bold.
    struct Row {
        std::wstring Text;
        bool Bold = false;
        bool operator==(const Row&) const = default;
    };

    void draw(const ScreenArea& area, bool whole);
    std::vector<Row> rows_for(const ScreenArea& area) const;

    PaneSetup setup_;
    std::optional<bool> chosen_ = setup_.Shown;  // the person's choice, once made
    std::unique_ptr<PreviewWorker> worker_;      // started when first needed
    std::vector<bool> read_only_;                // the menu's items that open read-only
    int asked_item_ = 0;                         // the item shown (or looked for) last, 0 for none
    bool to_ask_ = false;                        // and the worker is still to be asked for it
    PreviewLimits asked_limits_;                 // the pane's size then
    std::optional<PreviewText> text_;            // its preview; none while it is made
    std::string error_;                          // why there is no worker
    std::vector<Row> on_screen_;                 // what the pane's rows show now
};

#endif  // KOB_KOB_HOST_TERMINAL_PREVIEW_PANE_H_
