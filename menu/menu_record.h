// The host menu record: the menu text as the host's menu call takes it.
//
// A MenuRecord is one heap block of L + 3 bytes for a menu text of L bytes: a
// width byte (one more than the longest piece that a "," ends), a count byte
// (the number of ","), then the text with every "," replaced by NUL and its
// own terminator. It lives for one showing of the menu. The record's layout
// is the host protocol's (protocol/menu_record.h), whose walker every reader
// of a record uses.

#ifndef KOB_MENU_MENU_RECORD_H_
#define KOB_MENU_MENU_RECORD_H_

#include <stdint.h>

#include "protocol/host_protocol.h"

// Makes a MenuRecord of text, has the host run the menu with *cursor as the
// starting position, and frees the record. Returns the host's result, with
// the host's value in *cursor; or kMenuOutOfMemory, without calling the host
// and with *cursor unchanged. text is only read.
int16_t run_host_menu(const char* text, int16_t* cursor);

#endif  // KOB_MENU_MENU_RECORD_H_
