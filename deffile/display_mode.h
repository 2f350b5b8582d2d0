// The display-mode directive of the definition file.
//
// A line that begins "@DispMode" whose value word starts with "Merge"
// switches the menu from one drive at a time to all drives together. These
// are the directive's text rules; KOB's program reads the file for it
// (menu/definition_file.h).

#ifndef KOB_DEFFILE_DISPLAY_MODE_H_
#define KOB_DEFFILE_DISPLAY_MODE_H_

#include <stdint.h>

#include "deffile/line_limits.h"
#include "kob_texts.h"

// The directive's first bytes, "@DispMode": a shorter line is never one.
inline constexpr uint16_t kDispModeDirectiveLength = sizeof kTextDispModeDirective - 1;

// Returns true when line (NUL-terminated, as a line buffer holds it) is a
// "DispMode" directive whose value selects the merged menu.
bool selects_merged_menu(const char* line);

// Writes the first word of text into field (kValueWordSize bytes), cut to fit,
// with its terminator. Leading blanks and TABs are skipped; '"' switches
// quoting and is dropped; a blank or TAB outside quotes ends the word, and NUL,
// LF, CR, ';' and ':' end it everywhere.
void parse_word(char* field, const char* text);

#endif  // KOB_DEFFILE_DISPLAY_MODE_H_
