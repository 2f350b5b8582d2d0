// Any menu, any marks, any host: opening the chosen entries neither crashes
// nor reads outside a table, and it leaves no mark behind.

#include <string.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "menu/menu_text.h"
#include "menu/open_entries.h"
#include "platform/platform.h"
#include "testing/fake_host.h"
#include "testing/run_parts.h"

namespace {

// The first bytes choose the host's answers; the rest, after a NUL, is the
// definition file.
void queue_answers(FuzzBytes* in, FakeHost* host) {
    // Past the end of the input byte() gives 0, so an empty rest queues no opens and no lists.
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
        // Bit 0 sets Count to any 16-bit word, which need not match the names pushed; bit 1 clears
        // Terminated. A value of 3 does both.
        if (how & 1) list.Count = in->word();
        list.Terminated = (how & 2) == 0;
        host->ListAnswers.push_back(list);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakeHost host;
    TestRun run;
    FuzzBytes in(data, size);
    run.Drives.CurrentDrive = 2;
    run.Drives.DriveCount = 26;
    // Any 16-bit value is let through, so the position may be negative or far past the last item.
    int16_t position = static_cast<int16_t>(in.word());
    // A braced list is evaluated left to right, so marks[0] is the first of the four bytes.
    uint8_t marks[4] = {in.byte(), in.byte(), in.byte(), in.byte()};
    queue_answers(&in, &host);
    std::string definition = in.take(size);
    fuzz_write_definition(reinterpret_cast<const uint8_t*>(definition.data()), definition.size(),
                          run.Work.DefinitionPath);

    for (auto& row : run.Marks.MarkTable) memset(row, kUnmarked, kMaxItems);
    run.Menu.MenuBuffer = static_cast<char*>(platform_alloc(kMenuBufferSize));
    if (build_menu_text(&run.Menu, &run.Marks, &run.Drives, &run.Work) == kMenuTextItems) {
        // Four mark bytes cover 32 items, hence the second bound: item 10 is marked by bit 2 of
        // marks[1].
        for (int16_t i = 0; i < run.Menu.ItemCount && i < 32; ++i) {
            if (marks[i / 8] & (1 << (i % 8))) {
                run.Marks.MarkTable[run.Drives.CurrentDrive][i] = kMarked;
                // The count is kept in step with the table, as both must be back to nothing after
                // the opening.
                ++run.Marks.MarkCount;
            }
        }
        open_chosen_entries(position, &run.Menu, &run.Marks, run.Drives.CurrentDrive, &run.Work);
    }
    // These checks also run when the menu came out empty and nothing was marked or opened.
    FUZZ_CHECK(run.Marks.MarkCount == 0);
    for (int i = 0; i < kMaxItems; ++i) FUZZ_CHECK(run.Marks.MarkTable[2][i] == kUnmarked);
    // strnlen stops at the buffer's size, so a path without its NUL fails here without a read past
    // the end.
    FUZZ_CHECK(strnlen(run.Work.EntryPath, kEntryPathSize) < kEntryPathSize);
    platform_free(run.Menu.MenuBuffer);
    run.Menu.MenuBuffer = nullptr;
    return 0;
}
