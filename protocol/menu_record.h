// The MenuRecord: what the host's menu service (BH = 15h) finds at ES:DX.
//
// A record is a width byte (one more than the longest item a "," ended in
// KOB's menu text), a count byte, then count + 1 NUL-terminated strings: the
// title and the items. KOB builds it (menu/menu_record.cpp); every side that
// reads one walks it here: the link measures it to send it, kob-host and the
// tests' fake host take its strings, and KOBHOST measures it in far memory to
// log it. A record may be cut by the end of the bytes its reader can reach
// (the end of a segment, of a payload); the walk then stops there and says so.

#ifndef KOB_PROTOCOL_MENU_RECORD_H_
#define KOB_PROTOCOL_MENU_RECORD_H_

#include <stdint.h>

#include "protocol/bytes.h"

// An item of KOB's menu is its mark byte (kMarked or kUnmarked), its path
// padded with blanks to kPathColumnWidth bytes, ':' and its comment, as
// texts.txt's ItemFormat "%c%-32s:%s" writes it; a host that takes items
// apart (the terminal host's filter) reads them by this width.
inline constexpr uint16_t kPathColumnWidth = 32;

// The record's two leading bytes: width, then count.
inline constexpr uint32_t kMenuRecordHeaderBytes = 2;

// What a walk of a record found.
struct MenuRecordWalk {
    uint8_t Width;    // the width byte; 0 when not even it could be read
    uint8_t Count;    // the count byte; 0 when it could not be read
    uint32_t Length;  // the record's bytes, NULs included, as far as it could be read
    bool Cut;         // the bytes ended before the last string's NUL
};

// Walks the record whose byte i is read(i), for i < size, and calls
// string(start, length) for each of its strings in order (start is the
// string's first byte, length excludes its NUL); a cut string is passed as
// far as it goes, and strings past the cut are not passed. read may be any
// callable taking a uint32_t and returning the byte, so that a reader of far
// memory walks a record as a reader of a buffer does; a reader that also has
// find_nul(from, size), the first NUL's index or size, is searched with it.
template <typename ReadByte, typename OnString>
MenuRecordWalk walk_menu_record(const ReadByte& read, uint32_t size, OnString&& string) {
    MenuRecordWalk walk = {.Width = 0, .Count = 0, .Length = size, .Cut = true};
    if (size > 0) walk.Width = read(0);
    if (size < kMenuRecordHeaderBytes) return walk;
    walk.Count = read(1);
    uint32_t at = kMenuRecordHeaderBytes;
    for (uint32_t strings = walk.Count + 1u; strings > 0; --strings) {
        if (at >= size) return walk;
        uint32_t end = at;
        if constexpr (requires { read.find_nul(at, size); }) {
            end = read.find_nul(at, size);
        } else {
            while (end < size && read(end) != 0) ++end;
        }
        string(at, end - at);
        if (end == size) return walk;
        at = end + 1;
    }
    walk.Length = at;
    walk.Cut = false;
    return walk;
}

// A reader of a record in memory, for walk_menu_record.
struct MenuRecordBytes {
    const uint8_t* Bytes;
    uint8_t operator()(uint32_t i) const { return Bytes[i]; }
    uint32_t find_nul(uint32_t from, uint32_t size) const {
        const char* text = reinterpret_cast<const char*>(Bytes);
        const char* nul = bytes_find(text + from, '\0', size - from);
        return nul != nullptr ? static_cast<uint32_t>(nul - text) : size;
    }
};

// The record's length alone.
template <typename ReadByte>
MenuRecordWalk measure_menu_record(const ReadByte& read, uint32_t size) {
    return walk_menu_record(read, size, [](uint32_t, uint32_t) {});
}

#endif  // KOB_PROTOCOL_MENU_RECORD_H_
