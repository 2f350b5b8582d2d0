// The preview pane: what Enter would open for the item under the cursor,
// beside the menu or under it (screen_split.h).
//
// The pane asks the preview worker (preview/preview_worker.h) for the item
// under the cursor whenever the cursor moves and goes back to the keys at
// once; it shows "looking…" until the worker's answer comes (its ready_fd
// is watched beside the keyboard), so the menu is drawn first and a big
// folder never stalls the cursor. It is the view's alone: the p key never
// reaches KOB, and nothing KOB is told depends on it. Its worker starts the
// first time the pane is shown; hold() must run before a menu's answer
// goes back to KOB, since the drives' folder names are shared with the
// host's own lookups.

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
    MenuLayout layout(const MenuScreen& s, ScreenArea* pane) const;

    // Brings the pane in area up to the menu m: asks for the cursor's item
    // when it is another than the one shown, or the pane's size changed,
    // and draws what the pane holds (without sending it: the caller sends
    // the frame). Nothing when area has no rows.
    void show(const MenuScreen& s, const MenuModel& m, const ScreenArea& area);

    // A descriptor readable while a preview waits to be taken; -1 when no
    // preview was asked for.
    int ready_fd() const;

    // Takes the preview that ready_fd said was done, for the next show.
    void take();

    // Stops the preview in hand and waits until the worker is idle.
    // REQUIRES: called before the menu's answer goes back to KOB.
    void hold();

  private:
    void ask(const MenuScreen& s, int item, const PreviewLimits& limits);
    void draw(const ScreenArea& area) const;

    PaneSetup setup_;
    std::optional<bool> chosen_ = setup_.Shown;  // the person's choice, once made
    std::unique_ptr<PreviewWorker> worker_;      // started when first needed
    std::vector<bool> read_only_;                // the menu's items that open read-only
    int asked_item_ = 0;                         // the item asked for last, 0 for none
    PreviewLimits asked_limits_;                 // and the pane's size then
    std::optional<PreviewText> text_;            // its preview; none while it is made
    std::string error_;                          // why there is no worker
};

#endif  // KOB_KOB_HOST_TERMINAL_PREVIEW_PANE_H_
