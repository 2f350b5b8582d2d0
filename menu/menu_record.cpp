#include "menu/menu_record.h"

#include "host/host_calls.h"
#include "platform/platform.h"
#include "protocol/bytes.h"
#include "protocol/menu_record.h"

namespace {

// The largest block the heap hands out, in one 64 KB segment.
constexpr size_t kLargestBlock = 0xFFFF;

// Cuts the text in the record at every "," and writes the width and count
// bytes: width is one more than the longest piece a "," ends, count the
// number of ",". The piece after the last "," is not measured.
void split_pieces(uint8_t* record, uint16_t length) {
    char* text = reinterpret_cast<char*>(record + kMenuRecordHeaderBytes);
    uint16_t count = 0;
    uint16_t longest = 0;
    uint16_t start = 0;
    // The pieces are found with the library's search, a word or more at a
    // time: a menu text is some thousands of bytes, every showing.
    for (const char* comma; (comma = bytes_find(text + start, ',', length - start)) != nullptr;) {
        uint16_t at = static_cast<uint16_t>(comma - text);
        text[at] = '\0';
        ++count;
        if (at - start > longest) longest = static_cast<uint16_t>(at - start);
        start = static_cast<uint16_t>(at + 1);
    }
    record[0] = static_cast<uint8_t>(longest + 1);
    record[1] = static_cast<uint8_t>(count);
}

}  // namespace

int16_t run_host_menu(const char* text, int16_t* cursor) {
    size_t length = text_length(text);
    if (length + kMenuRecordHeaderBytes + 1 > kLargestBlock) return kMenuOutOfMemory;
    uint8_t* record = static_cast<uint8_t*>(
        platform_alloc(static_cast<uint16_t>(length + kMenuRecordHeaderBytes + 1)));
    if (record == nullptr) return kMenuOutOfMemory;
    bytes_copy(record + kMenuRecordHeaderBytes, text, length + 1);
    split_pieces(record, static_cast<uint16_t>(length));
    int16_t result = host_menu(record, cursor);
    platform_free(record);
    return result;
}
