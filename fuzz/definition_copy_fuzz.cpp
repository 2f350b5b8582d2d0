// Any definition file: when it is taken as UTF-8, its CP932 copy holds every
// line but those left out, in order. A kept line's path converts back to
// exactly the path it came from, and a kept line that CP932 can write whole
// converts back whole (only a comment may hold a stand-in for a character
// CP932 lacks). Each line left out is named with a character of that line
// whose CP932 form does not read back as itself, or is not UTF-8 at all; a
// line only noted (its path ends at a blank) is kept.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kob-host/records/cp932.h"
#include "testing/definition_to_cp932.h"
#include "kob-host/run/definition_copy.h"

namespace {

// The lines of text, each with its '\n' where it has one.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

// False for the notes that name a line the copy still keeps.
bool line_is_left_out(LeftOutWhy why) {
    switch (why) {
        case LeftOutWhy::PathEndsAtBlank:
        case LeftOutWhy::StandInFirst:
        case LeftOutWhy::PathTooLong:
        case LeftOutWhy::CommaInPath:
        case LeftOutWhy::HoldsNul:
            return false;
        default:
            return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (definition_reading(text) != DefinitionReading::Utf8) return 0;
    std::vector<LeftOutLine> left_out;
    std::string copy = definition_to_cp932(text, &left_out);
    // The notes of lines KOB will leave out come after the copy's own.
    std::stable_sort(left_out.begin(), left_out.end(),
                     [](const LeftOutLine& a, const LeftOutLine& b) { return a.Line < b.Line; });
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines = lines_of(text);
    std::vector<std::string_view> copied = lines_of(copy);
    std::string back, whole;
    size_t next_left_out = 0, next_copied = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        bool left = false;
        for (; next_left_out < left_out.size() && left_out[next_left_out].Line == i + 1; ++next_left_out) {
            const LeftOutLine& line = left_out[next_left_out];
            if (!line_is_left_out(line.Why)) continue;
            left = true;
            if (line.Why == LeftOutWhy::NotUtf8) continue;
            FUZZ_CHECK(!line.Character.empty() && lines[i].find(line.Character) != std::string_view::npos);
            FUZZ_CHECK(!cp932_form_reads_back(line.Character, &back));
        }
        if (left) continue;
        FUZZ_CHECK(next_copied < copied.size());
        std::string_view kept = lines[i];
        std::string_view copied_line = copied[next_copied++];
        FUZZ_CHECK(cp932_to_utf8(copied_line, &back));
        bool entry = !kept.empty() && ((kept[0] >= 'A' && kept[0] <= 'Z') || (kept[0] >= 'a' && kept[0] <= 'z'));
        // A path ends where KOB's does: at a blank, TAB, ';', a line end or a NUL.
        size_t path_end = entry ? std::min(kept.find_first_of(std::string_view(" \t;\r\n\0", 6)), kept.size()) : 0;
        FUZZ_CHECK(back.substr(0, path_end) == kept.substr(0, path_end));
        if (utf8_to_cp932(kept, &whole)) FUZZ_CHECK(whole == copied_line);
    }
    FUZZ_CHECK(next_left_out == left_out.size());
    FUZZ_CHECK(next_copied == copied.size());
    return 0;
}
