// Any script text, read from a file as kob-host reads its --script: the
// reader either accepts it, with one answer or fault for every line that is
// not blank or a comment, or refuses it with a message that names the file
// and a line the text has; and it ends as the parser of the whole text does.

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "kob-host/person/script.h"

namespace {

constexpr char kFileName[] = "fuzz.txt";

// The lines of text that hold something other than blanks and a comment.
size_t lines_with_words(std::string_view text, size_t* lines) {
    size_t worded = 0;
    *lines = 0;
    while (!text.empty()) {
        ++*lines;
        size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        size_t first = line.find_first_not_of(" \t\r\v\f");
        if (first != std::string_view::npos && line[first] != '#') ++worded;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return worded;
}

// The line number of "fuzz.txt:N: why", or 0 when the message has another shape.
size_t line_named(const std::string& err) {
    std::string prefix = std::string(kFileName) + ":";
    if (err.compare(0, prefix.size(), prefix) != 0) return 0;
    size_t at = prefix.size();
    size_t number = 0;
    while (at < err.size() && err[at] >= '0' && err[at] <= '9' && number < 1000000000) {
        number = number * 10 + (err[at++] - '0');
    }
    bool has_why = err.compare(at, 2, ": ") == 0 && err.size() > at + 2;
    return has_why ? number : 0;
}

// The script in text, read by read_script from a file in memory, as
// load_script reads one from disk.
bool read_from_file(std::string_view text, Script* script, std::string* err) {
    int fd = memfd_create("fuzz-script", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
    FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
    bool ok = read_script(fd, kFileName, script, err);
    close(fd);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Script script, whole;
    std::string err, whole_err;
    size_t lines;
    size_t worded = lines_with_words(text, &lines);
    bool read = read_from_file(text, &script, &err);
    FUZZ_CHECK(read == parse_script(text, kFileName, &whole, &whole_err) && err == whole_err);
    if (read) {
        FUZZ_CHECK(err.empty());
        FUZZ_CHECK(script.Menus.size() + script.Opens.size() + script.Lists.size() + script.Faults.size() == worded);
        FUZZ_CHECK(script.Menus.size() == whole.Menus.size() && script.Opens == whole.Opens &&
                   script.Lists.size() == whole.Lists.size() && script.Faults.size() == whole.Faults.size());
        return 0;
    }
    size_t line = line_named(err);
    FUZZ_CHECK(line >= 1 && line <= lines);
    return 0;
}
