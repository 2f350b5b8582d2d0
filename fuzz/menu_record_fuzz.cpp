// Any menu text: the record's strings give the text back, and its width and
// count bytes are those of the text.

#include <string.h>

#include <string>

#include "base/limits.h"
#include "fuzz/fuzz_support.h"
#include "menu/menu_record.h"
#include "testing/platform_hooks.h"
#include "testing/fake_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text ends at the first NUL, because run_host_menu receives it as a C string.
    std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    if (text.size() >= kMenuBufferSize) text.resize(kMenuBufferSize - 1);
    FakeHost host;
    // Queues the host's answer: the text's length as the result and 7 as the cursor, both checked
    // after the call.
    host.menu(static_cast<int16_t>(text.size()), 7);
    int16_t cursor = 1;
    FUZZ_CHECK(run_host_menu(text.c_str(), &cursor) == static_cast<int16_t>(text.size()));
    FUZZ_CHECK(cursor == 7);
    FUZZ_CHECK(platform_test_live_blocks() == 0);

    size_t commas = 0;
    size_t longest = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ',') continue;
        ++commas;
        // Only entries closed by a comma are measured, so the last one never counts: "ab,cdef"
        // gives longest 2, hence Width 3, with Count 1 and two entries.
        if (i - start > longest) longest = i - start;
        start = i + 1;
    }
    const RecordedCall& call = host.Calls.at(0);
    FUZZ_CHECK(call.Count == (commas & 0xFF));
    FUZZ_CHECK(call.Width == ((longest + 1) & 0xFF));
    // Count is one byte and wraps to 0 at 256 commas, so the entries are compared only up to 255.
    if (commas <= 0xFF) {
        std::string joined;
        for (size_t i = 0; i < call.Entries.size(); ++i) joined += (i ? "," : "") + call.Entries[i];
        FUZZ_CHECK(call.Entries.size() == commas + 1);
        FUZZ_CHECK(joined == text);
    }
    return 0;
}
