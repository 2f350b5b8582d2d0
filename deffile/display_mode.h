// The display-mode directive of the definition file.
//
// The definition file lies beside the program, at DefinitionPath. A line
// that begins "@DispMode" whose value word starts with "Merge" switches the
// menu from one drive at a time to all drives together. The file is read once
// per run for it, before the first menu.

#ifndef KOB_DEFFILE_DISPLAY_MODE_H_
#define KOB_DEFFILE_DISPLAY_MODE_H_

#include <stdint.h>

// Reads DefinitionPath for a "DispMode" directive with the value "Merge" and
// sets DisplayMode to kMergedMenu when it finds one. Returns 0 when the file
// was read, 1 when it cannot be opened (the host has then shown the message).
int16_t read_display_mode();

// Returns true when line (NUL-terminated, as in LineBuffer) is a "DispMode"
// directive whose value selects the merged menu.
bool selects_merged_menu(const char* line);

// Writes the first word of text into field (kValueWordSize bytes), cut to fit,
// with its terminator. Leading blanks and TABs are skipped; '"' switches
// quoting and is dropped; a blank or TAB outside quotes ends the word, and NUL,
// LF, CR, ';' and ':' end it everywhere.
void parse_word(char* field, const char* text);

// Shows "定義ファイルが読めません(%s)" with DefinitionPath through the host;
// the text is formatted into LineBuffer.
void report_unreadable_definition();

#endif  // KOB_DEFFILE_DISPLAY_MODE_H_
