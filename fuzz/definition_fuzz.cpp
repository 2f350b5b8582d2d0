// Any definition file: the display mode is read and the menu text built
// without a crash, and the text always has the menu text's shape.

#include <string.h>

#include <string>

#include "deffile/display_mode.h"
#include "driver/kob_main.h"
#include "base/run_state.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakeHost host;
    fuzz_write_definition(data, size);
    RunState.CurrentDrive = size > 0 ? data[0] % kMaxDrives : 2;
    for (auto& row : RunState.MarkTable) memset(row, kUnmarked, kMaxItems);
    FUZZ_CHECK(read_display_mode() == 0);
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
    return 0;
}
