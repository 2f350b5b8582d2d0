// The definition file as KOB's program reads it before the first menu.
//
// The file lies beside the program, at the work buffers' DefinitionPath. It
// is read once per run for the display-mode directive (deffile/display_mode.h
// holds its rules), and in the same pass for the first menu text, and a file
// that cannot be opened is reported to the person through the host, here
// and by every later reading of it.

#ifndef KOB_MENU_DEFINITION_FILE_H_
#define KOB_MENU_DEFINITION_FILE_H_

#include <stdint.h>

#include "base/drives.h"
#include "base/work_buffers.h"
#include "menu/marks.h"
#include "menu/menu_text.h"

// Reads work->DefinitionPath for a "DispMode" directive with the value
// "Merge" and sets menu->DisplayMode to kMergedMenu when it finds one;
// otherwise leaves it as it is. When menu->MenuBuffer is allocated, the
// same pass writes the menu text for drives->CurrentDrive and its marks,
// which the next build_menu_text takes (read_definition_once). Returns 0
// when the file was read, 1 when it cannot be opened (the host has then
// shown the message).
int16_t read_display_mode(MenuText* menu, const MarkState* marks, const DriveState* drives, WorkBuffers* work);

// Shows "定義ファイルが読めません(%s)" with work->DefinitionPath through the
// host; the text is formatted into work->LineBuffer.
void report_unreadable_definition(WorkBuffers* work);

#endif  // KOB_MENU_DEFINITION_FILE_H_
