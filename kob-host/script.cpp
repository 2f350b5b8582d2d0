/*
 * Turns script text into queues of prepared answers and hands them out in place of a person.
 * load_script gathers the whole file, parse_script cuts it into numbered lines, and parse_line
 * picks the table row whose add function checks the arguments and appends one answer. ScriptPerson
 * later takes answers from the front of those queues. The queues are independent, so the order of
 * lines counts only among lines of the same kind.
 */
#include "kob-host/script.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "kob-host/cp932.h"

namespace {

// The numbers a script may give: any value of a 16-bit register, signed or not.
constexpr long kScriptNumberMin = -32768;
constexpr long kScriptNumberMax = 65535;
// As an upper limit this makes the "too many arguments" test in parse_line impossible to meet.
constexpr size_t kAnyCount = std::numeric_limits<size_t>::max();

using Words = std::vector<std::string_view>;

// Parses a decimal number within the script's range into a register value.
bool parse_number(std::string_view word, int16_t* out, std::string* why) {
    std::string_view digits = word.starts_with('-') ? word.substr(1) : word;
    long value = 0;
    // The sign is not counted. Six digits leave room for one leading zero before a five-digit
    // value, so 065535 is accepted; a lone "-" has no digits and is refused.
    bool ok = !digits.empty() && digits.size() <= 6;
    for (char c : digits) {
        ok = ok && c >= '0' && c <= '9';
        value = value * 10 + (c - '0');
    }
    if (word.starts_with('-')) value = -value;
    if (!ok || value < kScriptNumberMin || value > kScriptNumberMax) {
        *why = "'" + std::string(word) + "' is not a number from -32768 to 65535";
        return false;
    }
    *out = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
    // The low 16 bits are kept, so two spellings can give the same answer: 65535 and -1 both
    // become -1, and 40000 becomes -25536.
    return true;
}

bool add_menu(const Words& args, Script* script, std::string* why) {
    ScriptMenu menu = {};
    if (!parse_number(args[0], &menu.Result, why)) return false;
    // Without a second argument Cursor stays empty, which ScriptPerson::menu later takes as "keep
    // the cursor that was shown".
    if (args.size() > 1) {
        int16_t cursor;
        if (!parse_number(args[1], &cursor, why)) return false;
        menu.Cursor = cursor;
    }
    script->Menus.push_back(menu);
    return true;
}

bool add_open(const Words& args, Script* script, std::string* why) {
    int16_t result;
    if (!parse_number(args[0], &result, why)) return false;
    script->Opens.push_back(result);
    return true;
}

bool add_list(const Words& args, Script* script, std::string* why) {
    std::vector<std::string> names;
    // The names are gathered first and queued after the loop, so a line with one bad name adds
    // nothing. A line with no names queues an empty list, which is an answer in its own right and
    // differs from an empty queue.
    for (std::string_view word : args) {
        std::string name;
        if (word.find('\0') != std::string_view::npos || !utf8_to_cp932(word, &name)) {
            *why = "the name '" + std::string(word) + "' cannot be written in CP932";
            return false;
        }
        names.push_back(name);
    }
    script->Lists.push_back(names);
    return true;
}

struct Keyword {
    const char* Word;
    size_t MinArgs;
    size_t MaxArgs;
    const char* Usage;
    bool (*Add)(const Words& args, Script* script, std::string* why);
};

constexpr Keyword kKeywords[] = {
    {.Word = "menu", .MinArgs = 1, .MaxArgs = 2, .Usage = "menu RESULT [CURSOR]", .Add = add_menu},
    {.Word = "open", .MinArgs = 1, .MaxArgs = 1, .Usage = "open RESULT", .Add = add_open},
    {.Word = "list", .MinArgs = 0, .MaxArgs = kAnyCount, .Usage = "list [NAME ...]", .Add = add_list},
};

// The words of a line up to its comment.
Words split_words(std::string_view line) {
    // The words are views into the line, so they are valid only as long as the script text is.
    Words words;
    // Carriage return counts as a blank, so a file with CRLF line ends parses like one with LF.
    constexpr std::string_view kBlanks = " \t\r\v\f";
    for (;;) {
        size_t start = line.find_first_not_of(kBlanks);
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        // Tested only where a word starts: "list A#B" keeps the name A#B, while "list A #B" drops
        // #B.
        if (line.starts_with('#')) break;
        size_t end = std::min(line.find_first_of(kBlanks), line.size());
        words.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return words;
}

// words must not be empty, since the first one is read as the keyword; parse_script skips blank
// and comment lines before calling.
bool parse_line(const Words& words, Script* out, std::string* why) {
    for (const Keyword& k : kKeywords) {
        if (words[0] != k.Word) continue;
        Words args(words.begin() + 1, words.end());
        if (args.size() < k.MinArgs || args.size() > k.MaxArgs) {
            *why = std::string("expected '") + k.Usage + "'";
            return false;
        }
        return k.Add(args, out, why);
    }
    *why = "unknown line '" + std::string(words[0]) + "' (expected menu, open or list)";
    return false;
}

}  // namespace

bool parse_script(std::string_view text, const std::string& file_name, Script* out, std::string* err) {
    int number = 0;
    while (!text.empty()) {
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // an editor.
        ++number;
        size_t end = std::min(text.find('\n'), text.size());
        Words words = split_words(text.substr(0, end));
        // The last line may lack its newline; the cap then keeps the cut within the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        std::string why;
        // Parsing stops at the first bad line, but answers from the lines before it stay in *out.
        if (!words.empty() && !parse_line(words, out, &why)) {
            *err = file_name + ":" + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

bool load_script(const std::string& path, Script* out, std::string* err) {
    std::string text;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0;
    char buf[4096];
    ssize_t got = 0;
    while (ok && (got = read(fd, buf, sizeof buf)) != 0) {
        // A read broken off by a signal is tried again; any other failure ends the loop with errno
        // still telling why.
        if (got < 0 && errno == EINTR) continue;
        ok = got > 0;
        if (ok) text.append(buf, got);
    }
    if (!ok) *err = "cannot read script " + path + ": " + strerror(errno);
    if (fd >= 0) close(fd);
    return ok && parse_script(text, path, out, err);
}

MenuChoice ScriptPerson::menu(const MenuShown& shown) {
    MenuChoice choice = {.Result = -1, .Cursor = shown.Cursor};
    if (script_.Menus.empty()) return choice;
    // next refers into the queue, so both of its fields are read before pop_front destroys it.
    const ScriptMenu& next = script_.Menus.front();
    choice.Result = next.Result;
    if (next.Cursor) choice.Cursor = *next.Cursor;
    script_.Menus.pop_front();
    return choice;
}

int16_t ScriptPerson::open(const std::string&, uint8_t, int16_t fallback) {
    if (script_.Opens.empty()) return fallback;
    int16_t result = script_.Opens.front();
    script_.Opens.pop_front();
    return result;
}

std::optional<std::vector<std::string>> ScriptPerson::list() {
    // No value means the script has nothing left to say, unlike an empty vector, which answers
    // with no names.
    if (script_.Lists.empty()) return std::nullopt;
    std::vector<std::string> names = script_.Lists.front();
    script_.Lists.pop_front();
    return names;
}
