// Any menu, any marks, any host: opening the chosen entries neither crashes
// nor reads outside a table, and it leaves no mark behind.

#include <string.h>

#include <string>
#include <vector>

#include "base/run_state.h"
#include "fuzz/fuzz_support.h"
#include "menu/menu_text.h"
#include "open/open_entries.h"
#include "platform/platform.h"
#include "testing/fake_host.h"

namespace {

// The first bytes choose the host's answers; the rest, after a NUL, is the
// definition file.
void queue_answers(FuzzBytes* in, FakeHost* host) {
    // Each read consumes input, so the order of reads fixes what every byte means; changing it
    // gives saved inputs another meaning.
    int opens = in->byte() % 16;
    for (int i = 0; i < opens; ++i) host->open(static_cast<int16_t>(in->word()));
    int lists = in->byte() % 4;
    for (int i = 0; i < lists; ++i) {
        ListAnswer list;
        int names = in->byte() % 6;
        for (int k = 0; k < names; ++k) {
            std::string name = in->take(in->byte());
            if (in->byte() & 1) name.append(300, 'n');  // longer than EntryPath
            list.Names.push_back(name);
        }
        uint8_t how = in->byte();
        // The announced count is arbitrary and need not match the names supplied, which tests how
        // the caller copes with a list that is shorter or longer than claimed.
        if (how & 1) list.Count = in->word();
        list.Terminated = (how & 2) == 0;
        host->ListAnswers.push_back(list);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakeHost host;
    FuzzBytes in(data, size);
    RunState.CurrentDrive = 2;
    RunState.DriveCount = 26;
    int16_t position = static_cast<int16_t>(in.word());
    // A braced list is evaluated left to right, so the bytes fill the marks in input order; four
    // bytes give 32 mark bits.
    uint8_t marks[4] = {in.byte(), in.byte(), in.byte(), in.byte()};
    queue_answers(&in, &host);
    std::string definition = in.take(size);
    fuzz_write_definition(reinterpret_cast<const uint8_t*>(definition.data()), definition.size());

    for (auto& row : RunState.MarkTable) memset(row, kUnmarked, kMaxItems);
    RunState.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
    if (build_menu_text() == kMenuTextItems) {
        for (int16_t i = 0; i < RunState.ItemCount && i < 32; ++i) {
            // Item i uses bit i % 8 of byte i / 8: item 10 is marked by bit 2 of marks[1].
            if (marks[i / 8] & (1 << (i % 8))) {
                RunState.MarkTable[RunState.CurrentDrive][i] = kMarked;
                // MarkCount must rise with each table mark, since the two are kept separately and
                // both are checked for zero at the end.
                ++RunState.MarkCount;
            }
        }
        FUZZ_CHECK(open_chosen_entries(position) == 0);
    }
    // Holds on both paths: an empty menu sets no marks, and otherwise open_chosen_entries has to
    // clear them.
    FUZZ_CHECK(RunState.MarkCount == 0);
    for (int i = 0; i < kMaxItems; ++i) FUZZ_CHECK(RunState.MarkTable[2][i] == kUnmarked);
    // A length below the array's size proves that a terminator is still inside EntryPath.
    FUZZ_CHECK(strnlen(RunState.EntryPath, kEntryPathSize) < kEntryPathSize);
    platform_free(RunState.MenuBuffer);
    RunState.MenuBuffer = nullptr;
    return 0;
}
