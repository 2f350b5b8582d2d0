// The menu text: the definition file's entries as one comma-separated text.
//
// The text in MenuBuffer is a header, then one item per entry line the menu
// shows, separated by ","; or the header and "Nothing " when there is none.
// An item is its mark, its path token padded to 32 bytes, ':' and the
// comment ("%c%-32s:%s"). The host's menu record and the opening of entries
// both read this text.
//
// MenuText holds the text and what goes with it: how each item opens, the
// display mode it was built for, and what the person has been told of the
// entries it could not hold. build_menu_text writes it, and so does the
// reading of the display mode (menu/definition_file.h), which writes the
// first text in the same pass over the file; the dispatcher and the opening
// of entries only read it. The storage is the driver's (static, for DOS);
// MenuBuffer is its heap block.
//
// Invariant: for i below ItemCount, Items[i] describes item i of the text in
// MenuBuffer.

#ifndef KOB_MENU_MENU_TEXT_H_
#define KOB_MENU_MENU_TEXT_H_

#include <stdint.h>

#include "base/drives.h"
#include "base/limits.h"
#include "base/work_buffers.h"
#include "menu/marks.h"

// DisplayMode's two values; the per-drive menu is the load value.
inline constexpr int16_t kPerDriveMenu = 1;
inline constexpr int16_t kMergedMenu = 0;

// What the menu text says of one item beyond its bytes.
struct MenuItem {
    // The open mode, kOpenNormal or kOpenReadOnly, handed to the host's open.
    int16_t OpenMode;
    // The length of the item's path token, so that the exact path can be
    // taken back out of the text even when it fills the path column.
    uint8_t PathLength;
};

// The text that the display mode's reading wrote in MenuBuffer for the
// build that follows it, and what that build still has to tell the person.
struct FirstText {
    int16_t Ready = 0;      // 1 while the text waits for that build
    int16_t Mode = 0;       // the display mode, drive and row of marks it
    int16_t Drive = 0;      // was written with
    char MarkRow[kMaxItems] = {};
    int16_t LeftOut = 0;    // the entries MenuBuffer could not hold
    int16_t PastLimit = 0;  // the entries after the kMaxItems-th
};

struct MenuText {
    char* MenuBuffer = nullptr;     // kMenuBufferSize bytes of menu text, or null
    char* ItemListStart = nullptr;  // the mark of item 1 in MenuBuffer
    int16_t ItemCount = 0;          // the items of the text in MenuBuffer
    MenuItem Items[kMaxItems] = {};
    int16_t DisplayMode = kPerDriveMenu;
    // 1 once the person was told of entries that MenuBuffer could not hold.
    int16_t LeftOutReported = 0;
    // 1 once the person was told of entries after the kMaxItems-th.
    int16_t PastLimitReported = 0;
    FirstText First;
};

// What build_menu_text returns.
inline constexpr int16_t kMenuTextItems = 0;       // the menu has items
inline constexpr int16_t kMenuTextUnreadable = 1;  // the file cannot be opened
inline constexpr int16_t kMenuTextEmpty = 2;       // the menu has no items

// Writes one item of the menu text at dst, which holds capacity bytes: mark,
// the path_length bytes of path padded with blanks to 32, ':', and the
// comment_length bytes of comment with each ',' as a blank, so that the item
// stays one piece of the text; then a NUL. As kTextItemFormat formats it.
// Returns the length without the NUL, or -1, having written nothing, when
// the item and its NUL do not fit.
int16_t format_menu_item(char* dst, uint16_t capacity, char mark, const char* path, uint16_t path_length,
                         const char* comment, uint16_t comment_length);

// Reads the definition file at work->DefinitionPath afresh and writes the
// menu text into menu->MenuBuffer, with ItemListStart, ItemCount and Items:
// the items the display mode and drives->CurrentDrive show, each with its
// mark from marks' row CurrentDrive.
// Takes at most kMaxItems items. When the next item with its ',' would not fit
// MenuBuffer with the terminator, the entries from there up to the
// kMaxItems-th are left out, and the first build of a run that leaves some
// out tells the person how many through the host. The entries after the
// kMaxItems-th are counted in the same way, up to INT16_MAX of them (the
// reading then stops, and the person is told of that many or more), and told
// once in a run too. A line whose path token is longer than kPathTokenMax or
// holds a ',', or that a NUL cuts, is left out and uses no item index; a ','
// in a comment is written as a blank. Returns one of the results above (the
// host has shown the message when the file cannot be opened, and the old text
// is then untouched).
// The first build after read_display_mode takes the text that reading
// wrote, when it was written for the same display mode, drive and marks: the
// file is opened, and closed unread. Nothing can reach the file between the
// two but a writer racing the reading itself.
// REQUIRES: menu->MenuBuffer is allocated.
int16_t build_menu_text(MenuText* menu, const MarkState* marks, const DriveState* drives, WorkBuffers* work);

// Reads the definition file open at file (from platform_file_open) once, to
// its end, for two things: the "DispMode" directive, which sets
// menu->DisplayMode to kMergedMenu when its value selects the merged menu
// (rules in deffile/display_mode.h); and, when menu->MenuBuffer is
// allocated, the menu text as build_menu_text writes it, left for the build
// that follows (menu->First). When the directive comes after an entry line,
// the text written so far was the per-drive menu's, and the next build reads
// the file again. The caller closes the file. Tells the person nothing.
void read_definition_once(int16_t file, MenuText* menu, const MarkState* marks, const DriveState* drives,
                          WorkBuffers* work);

#endif  // KOB_MENU_MENU_TEXT_H_
