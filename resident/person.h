// KOBHOST's answers for a person at the DOS screen (KOBHOST /R without a
// script): the menu as a box with a cursor bar, the messages as boxes that
// wait for a key, and the bell. The answers are those of kob-host's terminal
// host (protocol/host_protocol.h): Enter chooses the cursor item (0 and its
// position), Space toggles it (2 and its position, from host 1.35 on, else
// its index), Left and Right ask for the previous or next drive (1 and 1 or
// 2), Esc leaves (-1).

#ifndef KOB_RESIDENT_PERSON_H_
#define KOB_RESIDENT_PERSON_H_

#include <stdint.h>

#include "protocol/host_protocol.h"

// Shows the MenuRecord at segment:offset (cut where its segment ends), the
// cursor at position cursor (from 1, held to the items), until the person
// answers; returns what the person did with it (CX and BX of the answer).
MenuReply person_menu(uint16_t segment, uint16_t offset, int16_t cursor, uint16_t host_version);

// Shows the NUL-terminated text at segment:offset in a box until a key is
// pressed or the mouse clicked.
void person_message(uint16_t segment, uint16_t offset);

// The same for a text of KOBHOST's own.
void person_notice(const char* text);

#endif  // KOB_RESIDENT_PERSON_H_
