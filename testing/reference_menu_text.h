// The display mode and menu text of a definition file, as a plain reading of
// every line finds them: the reference the tests hold KOB's own reading to.
//
// It splits the file's bytes into lines itself and looks at every one of
// them, record by record, the way KOB read the file before its reading
// skipped lines: one reading for the directive, then one per build. What it
// gives is what the menu text must be, byte for byte.

#ifndef KOB_TESTING_REFERENCE_MENU_TEXT_H_
#define KOB_TESTING_REFERENCE_MENU_TEXT_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "menu/menu_text.h"

// What the reference build gives: MenuBuffer's kMenuBufferSize bytes, where
// ItemListStart points in them, the items, the result, and the texts the
// person is told, in order.
struct ReferenceMenu {
    std::string MenuBuffer;
    size_t ItemListOffset = 0;
    std::vector<MenuItem> Items;
    int16_t Result = 0;
    std::vector<std::string> Messages;
};

// The display mode after reading bytes for the directive, starting from mode.
int16_t reference_display_mode(const std::string& bytes, int16_t mode);

// The menu text a build makes of bytes for a display mode, a drive and its
// row of marks (kMaxItems cells). *left_out_reported and
// *past_limit_reported are the run's once-only flags, updated as the build
// would.
ReferenceMenu reference_build(const std::string& bytes, int16_t mode, int16_t drive, const char* mark_row,
                              int16_t* left_out_reported, int16_t* past_limit_reported);

#endif  // KOB_TESTING_REFERENCE_MENU_TEXT_H_
