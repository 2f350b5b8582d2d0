// Any definition file: the display mode is read and the menu text built
// without a crash, and the text always has the menu text's shape; the display
// mode is the one a look at every line finds, and the menu's search for each
// record's comment finds what the search of a whole line finds.

#include <string.h>

#include <string>

#include "deffile/display_mode.h"
#include "driver/kob_main.h"
#include "base/run_state.h"
#include "deffile/entry_line.h"
#include "fuzz/fuzz_support.h"
#include "menu/menu_text.h"
#include "platform/platform.h"
#include "testing/fake_host.h"

namespace {

std::string header() {
    if (RunState.DisplayMode == kMergedMenu) return " KOB 0.9   AllSel ,";
    return std::string(" KOB 0.9   Drive[") + char('A' + RunState.CurrentDrive) + "] ,";
}

void check_items(const char* items) {
    int16_t count = 0;
    const char* item = items;
    for (;;) {
        const char* end = strchr(item, ',');
        size_t length = end != nullptr ? static_cast<size_t>(end - item) : strlen(item);
        FUZZ_CHECK(count < RunState.ItemCount);
        FUZZ_CHECK(item[0] == kUnmarked);
        uint8_t path = RunState.ItemPathLength[count];
        size_t column = path > kPathColumnWidth ? path : kPathColumnWidth;
        FUZZ_CHECK(path > 0 && path <= kPathTokenMax);
        FUZZ_CHECK(length >= column + 2);
        FUZZ_CHECK(item[1 + column] == ':');
        FUZZ_CHECK(memchr(item + 1, ',', path) == nullptr);
        int16_t flags = RunState.ItemFlags[count];
        FUZZ_CHECK(flags == 0 || flags == 2);
        ++count;
        if (end == nullptr) break;
        item = end + 1;
    }
    FUZZ_CHECK(count == RunState.ItemCount);
}

// Every record of the file that holds_nul passes has the same comment and
// mode by find_record_comment as by entry_comment.
void check_record_comments() {
    int16_t file = platform_file_open(RunState.DefinitionPath);
    FUZZ_CHECK(file >= 0);
    do {
        uint16_t length;
        const char* record = read_line(file, &length);
        if (length == 0 || holds_nul(record, length)) continue;
        EntryComment found;
        int16_t mode = find_record_comment(record, length, token_length_within(record, length), &found);
        std::string comment(found.Text, found.Length);
        int16_t slot;
        FUZZ_CHECK(comment == entry_comment(record, length, &slot));
        FUZZ_CHECK(mode == slot);
    } while (!platform_file_eof(file));
    platform_file_close(file);
}

// The display mode read_display_mode found is the one a look at every
// line's record finds. (read_display_mode searches only for the lines that
// start with the directive's first byte.)
void check_display_mode() {
    int16_t expected = kPerDriveMenu;
    int16_t file = platform_file_open(RunState.DefinitionPath);
    FUZZ_CHECK(file >= 0);
    while (!platform_file_eof(file) && expected == kPerDriveMenu) {
        uint16_t length;
        const char* record = read_line(file, &length);
        load_line_buffer(record, length);
        if (selects_merged_menu(RunState.LineBuffer)) expected = kMergedMenu;
    }
    platform_file_close(file);
    FUZZ_CHECK(RunState.DisplayMode == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakeHost host;
    fuzz_write_definition(data, size);
    RunState.CurrentDrive = size > 0 ? data[0] % kMaxDrives : 2;
    for (auto& row : RunState.MarkTable) memset(row, kUnmarked, kMaxItems);
    RunState.DisplayMode = kPerDriveMenu;
    FUZZ_CHECK(read_display_mode() == 0);
    check_display_mode();
    RunState.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
    int16_t result = build_menu_text();
    const char* text = RunState.MenuBuffer;
    size_t length = strnlen(text, kMenuBufferSize);
    FUZZ_CHECK(length < kMenuBufferSize);
    for (size_t i = length; i < kMenuBufferSize; ++i) FUZZ_CHECK(text[i] == '\0');
    std::string head = header();
    FUZZ_CHECK(strncmp(text, head.c_str(), head.size()) == 0);
    if (result == kMenuTextEmpty) {
        FUZZ_CHECK(strcmp(text + head.size(), "Nothing ") == 0);
        FUZZ_CHECK(RunState.ItemCount == 0);
        FUZZ_CHECK(*RunState.ItemListStart == '\0');
    } else {
        FUZZ_CHECK(result == kMenuTextItems);
        FUZZ_CHECK(RunState.ItemCount >= 1 && RunState.ItemCount <= kMaxItems);
        FUZZ_CHECK(RunState.ItemListStart == text + head.size());
        check_items(RunState.ItemListStart);
    }
    platform_free(RunState.MenuBuffer);
    RunState.MenuBuffer = nullptr;
    check_record_comments();
    return 0;
}
