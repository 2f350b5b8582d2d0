// Any path, at any time: the expansion stays inside its output's
// kEntryPathSize bytes and, for a path short enough to expand, gives what the
// macros stand for, character by character; a longer one comes out as it is.

#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz/fuzz_support.h"
#include "open/date_macros.h"
#include "protocol/cp932.h"

namespace {

std::string two(unsigned v) { return std::string(1, char('0' + v / 10 % 10)) + char('0' + v % 10); }

// What the macros of path stand for at time t. A '$' takes the character
// after it, a double-byte one whole; a '\\', '*' or '?' after it stays.
std::string expected(const std::string& path, const PlatformTime& t) {
    std::string out;
    bool armed = false;
    for (size_t at = 0; at < path.size();) {
        size_t size = cp932_char_size(path.data() + at, path.size() - at);
        std::string character = path.substr(at, size);
        at += size;
        char c = size == 1 ? character[0] : '\0';
        if (c == '$') {
            armed = true;
            continue;
        }
        if (!armed || c == '\\' || c == '*' || c == '?') {
            armed = false;
            out += character;
            continue;
        }
        armed = false;
        switch (c) {
            case 'y': out += std::to_string(t.Year).insert(0, 4 - std::to_string(t.Year).size(), '0'); break;
            case 'm': out += two(t.Month); break;
            case 'd': out += two(t.Day); break;
            case 'h': out += two(t.Hour); break;
            case 'n': out += two(t.Minute); break;
            case 'c': out += two(t.Second); break;
            default: break;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in(data, size);
    PlatformTime t;
    t.Year = static_cast<uint16_t>(1980 + in.byte() % 120);
    t.Month = static_cast<uint8_t>(1 + in.byte() % 12);
    t.Day = static_cast<uint8_t>(1 + in.byte() % 28);
    t.Weekday = static_cast<uint8_t>(in.byte() % 7);
    t.Hour = static_cast<uint8_t>(in.byte() % 24);
    t.Minute = static_cast<uint8_t>(in.byte() % 60);
    t.Second = static_cast<uint8_t>(in.byte() % 60);
    DateStamp stamp;
    date_stamp_of(&t, &stamp);

    std::string path = in.take(kEntryPathSize - 1);
    path.resize(strnlen(path.c_str(), path.size()));
    // The path and the output, each exactly its size on the heap, so that a
    // read or write past either is caught.
    char* source = static_cast<char*>(malloc(path.size() + 1));
    memcpy(source, path.c_str(), path.size() + 1);
    char* out = static_cast<char*>(malloc(kEntryPathSize));
    memset(out, 'x', kEntryPathSize);
    expand_date_macros(source, &stamp, out);
    size_t length = strnlen(out, kEntryPathSize);
    FUZZ_CHECK(length < kEntryPathSize);
    std::string want = path.size() < kMacroPathSize ? expected(path, t) : path;
    FUZZ_CHECK(want == std::string(out, length));
    free(out);
    free(source);
    return 0;
}
