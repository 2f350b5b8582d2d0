// Which items of a menu open read-only, for the sign the menu draws.
//
// KOB's menu items carry an entry's path and comment but not the 'R' marker
// of its entry line, which may stand apart from the path. The terminal host
// finds each item's line in the definition file KOB read, by the same rules
// KOB's menu builder takes lines by (the core's entry-line functions): the
// items are the lines it takes, in file order, each with the line's path
// token and its comment (a ',' in it written as a blank). The marker is read
// there. Only the sign depends on it: nothing KOB is told does.

#ifndef KOB_KOB_HOST_TERMINAL_READ_ONLY_ITEMS_H_
#define KOB_KOB_HOST_TERMINAL_READ_ONLY_ITEMS_H_

#include <stddef.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kob-host/terminal/menu_filter.h"

// Matches a definition file's lines, given one at a time, to a menu's items.
class ReadOnlyFinder {
  public:
    // REQUIRES: items (CP932, as the record holds them) outlive the finder.
    explicit ReadOnlyFinder(std::span<const std::string> items);
    ~ReadOnlyFinder();

    // Takes the file's next line as KOB reads it (its first 255 bytes, up to
    // and including its LF). Returns false once every item has its line.
    bool line(std::string_view record);

    // For each item, true when its line marks it read-only; false for an
    // item whose line was not found.
    const std::vector<bool>& read_only() const { return read_only_; }

  private:
    std::vector<ItemFields> items_;
    std::vector<bool> read_only_;
    std::unique_ptr<struct ReadOnlyLineRoom> room_;  // where each line is judged
    size_t next_ = 0;  // the first item whose line is still to come
};

// The read-only items of a menu whose entries KOB read from the file at
// path: all false when path is empty or names no regular file that can be
// read. Reads at most the lines up to the last item's.
std::vector<bool> read_only_items(const std::string& path, std::span<const std::string> items);

#endif  // KOB_KOB_HOST_TERMINAL_READ_ONLY_ITEMS_H_
