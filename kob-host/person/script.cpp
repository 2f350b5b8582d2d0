#include "kob-host/person/script.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "kob-host/records/cp932.h"
#include "kob-host/records/language.h"
#include "kob-host/records/quoted_word.h"
#include "kob-host/records/shown_text.h"
#include "protocol/host_protocol.h"
#include "protocol/link_wire.h"

namespace {

// The numbers a script may give: any value of a 16-bit register, signed or not.
constexpr long kScriptNumberMin = -32768;
constexpr long kScriptNumberMax = 65535;
constexpr size_t kAnyCount = std::numeric_limits<size_t>::max();
// The longest spoiled reply: one byte past the largest message, so that a
// reply too long for the link can be sent.
constexpr long kMaxReplyBytes = kLinkMaxMessage + 1;
// The highest call number a fault line may name.
constexpr long kMaxCallNumber = 999999999;
// The most digits a number in the script may have.
constexpr size_t kMaxDigits = 10;
// What a number out of its range should have been: the word, the least
// and the most.
constexpr const char* kNotANumber = N_("%s is not a number from %ld to %ld");
constexpr const char* kNotACount = N_("%s is not a count from %ld to %ld");
constexpr const char* kNotACallNumber = N_("%s is not a call number from %ld to %ld");
constexpr const char* kNotASize = N_("%s is not a size from %ld to %ld");
constexpr const char* kNotAVersion = N_("%s is not a version from %ld to %ld");

using Words = std::vector<std::string_view>;

// Parses a decimal number from min to max; the message format "range" (the
// word, min and max) says what it should have been.
bool parse_decimal(std::string_view word, long min, long max, const char* range, long* out, std::string* why) {
    bool negative = word.starts_with('-');
    std::string_view digits = negative ? word.substr(1) : word;
    long value = 0;
    bool ok = !digits.empty() && digits.size() <= kMaxDigits;
    for (char c : digits) {
        ok = ok && c >= '0' && c <= '9';
        if (ok) value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (!ok || value < min || value > max) {
        *why = trf(range, quoted_word(word).c_str(), min, max);
        return false;
    }
    *out = value;
    return true;
}

// Parses a register value: -32768 to 65535, the upper half read as unsigned.
bool parse_number(std::string_view word, int16_t* out, std::string* why) {
    long value;
    if (!parse_decimal(word, kScriptNumberMin, kScriptNumberMax, kNotANumber, &value, why)) return false;
    *out = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
    return true;
}

bool add_menu(const Words& args, Script* script, std::string* why) {
    ScriptMenu menu = {};
    if (!parse_number(args[0], &menu.Result, why)) return false;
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

// Reads the options at the front of a list line; returns the number of words
// they take, or -1 with *why set.
long parse_list_options(const Words& args, ListFault* fault, std::string* why) {
    size_t at = 0;
    while (at < args.size()) {
        if (args[at] == "--") return static_cast<long>(at + 1);
        if (args[at] == "--unterminated") {
            fault->Unterminated = true;
            ++at;
        } else if (args[at] == "--count") {
            long count;
            if (at + 1 >= args.size()) {
                *why = tr("'--count' wants a number");
                return -1;
            }
            if (!parse_decimal(args[at + 1], 0, kScriptNumberMax, kNotACount, &count, why)) return -1;
            fault->Count = static_cast<uint16_t>(count);
            at += 2;
        } else {
            break;
        }
    }
    return static_cast<long>(at);
}

bool add_list(const Words& args, Script* script, std::string* why) {
    ScriptList list;
    long first = parse_list_options(args, &list.Fault, why);
    if (first < 0) return false;
    for (std::string_view word : Words(args.begin() + first, args.end())) {
        std::string name;
        if (word.find('\0') != std::string_view::npos || !utf8_to_cp932(word, &name)) {
            *why = trf("the name %s cannot be written in CP932", quoted_word(word).c_str());
            return false;
        }
        list.Names.push_back(name);
    }
    script->Lists.push_back(list);
    return true;
}

// Files a spoiled reply under the call that args[at] names (call 1 when
// absent).
bool add_fault(const Words& args, size_t at, const ReplyFault& fault, Script* script, std::string* why) {
    long call = 1;
    if (at < args.size() && !parse_decimal(args[at], 1, kMaxCallNumber, kNotACallNumber, &call, why)) {
        return false;
    }
    if (!script->Faults.emplace(static_cast<uint32_t>(call), fault).second) {
        *why = trf("call %ld already has a fault", call);
        return false;
    }
    return true;
}

bool add_hangup(const Words& args, Script* script, std::string* why) {
    ReplyFault fault;
    fault.Hangup = true;
    return add_fault(args, 0, fault, script, why);
}

bool add_reply_size(const Words& args, Script* script, std::string* why) {
    long bytes;
    if (!parse_decimal(args[0], 0, kMaxReplyBytes, kNotASize, &bytes, why)) return false;
    ReplyFault fault;
    fault.Bytes = static_cast<uint32_t>(bytes);
    return add_fault(args, 1, fault, script, why);
}

bool add_reply_version(const Words& args, Script* script, std::string* why) {
    long version;
    if (!parse_decimal(args[0], 0, kScriptNumberMax, kNotAVersion, &version, why)) return false;
    ReplyFault fault;
    fault.Version = static_cast<uint16_t>(version);
    return add_fault(args, 1, fault, script, why);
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
    {.Word = "list",
     .MinArgs = 0,
     .MaxArgs = kAnyCount,
     .Usage = "list [--count N] [--unterminated] [--] [NAME ...]",
     .Add = add_list},
    {.Word = "hangup", .MinArgs = 0, .MaxArgs = 1, .Usage = "hangup [CALL]", .Add = add_hangup},
    {.Word = "reply-size", .MinArgs = 1, .MaxArgs = 2, .Usage = "reply-size BYTES [CALL]", .Add = add_reply_size},
    {.Word = "reply-version",
     .MinArgs = 1,
     .MaxArgs = 2,
     .Usage = "reply-version VERSION [CALL]",
     .Add = add_reply_version},
};

// The bytes that part the words of a line.
constexpr std::string_view kBlanks = " \t\r\v\f";
// How much of a script is read at a time.
constexpr size_t kReadBytes = 64 * 1024;

// Finds the first word of text longer than a word may be, comments
// included; returns false with *why naming it.
bool words_fit(std::string_view text, std::string* why) {
    while (!text.empty()) {
        size_t start = std::min(text.find_first_not_of(kBlanks), text.size());
        text.remove_prefix(start);
        size_t end = std::min(text.find_first_of(kBlanks), text.size());
        if (end > kMaxScriptWordBytes) {
            *why = trf("a word longer than %zu bytes, %s", kMaxScriptWordBytes, quoted_word(text).c_str());
            return false;
        }
        text.remove_prefix(end);
    }
    return true;
}

// The words of a line up to its comment.
Words split_words(std::string_view line) {
    Words words;
    for (;;) {
        size_t start = line.find_first_not_of(kBlanks);
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        if (line.starts_with('#')) break;
        size_t end = std::min(line.find_first_of(kBlanks), line.size());
        words.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return words;
}

// The keywords as a message names them: "a, b or c".
std::string keyword_list() {
    std::string list;
    size_t count = sizeof kKeywords / sizeof kKeywords[0];
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) list += i + 1 < count ? ", " : tr(" or ");
        list += kKeywords[i].Word;
    }
    return list;
}

bool parse_line(const Words& words, Script* out, std::string* why) {
    for (const Keyword& k : kKeywords) {
        if (words[0] != k.Word) continue;
        Words args(words.begin() + 1, words.end());
        if (args.size() < k.MinArgs || args.size() > k.MaxArgs) {
            *why = trf("expected '%s'", k.Usage);
            return false;
        }
        return k.Add(args, out, why);
    }
    *why = trf("unknown line %s (expected %s)", quoted_word(words[0]).c_str(), keyword_list().c_str());
    return false;
}

// Parses line number `number` of the script named file_name.
bool parse_numbered_line(std::string_view line, int number, const std::string& file_name,
                         Script* out, std::string* err) {
    std::string why;
    bool ok = words_fit(line, &why);
    Words words = ok ? split_words(line) : Words{};
    if (ok && !words.empty()) ok = parse_line(words, out, &why);
    if (!ok) *err = file_name + ":" + std::to_string(number) + ": " + why;
    return ok;
}

// Parses the whole lines at the front of *text, leaving the last one when it
// has no line feed yet. *number counts the lines parsed.
bool parse_whole_lines(std::string* text, int* number, const std::string& file_name, Script* out,
                       std::string* err) {
    size_t start = 0;
    for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
        if (!parse_numbered_line(std::string_view(*text).substr(start, end - start), ++*number,
                                 file_name, out, err)) {
            return false;
        }
    }
    text->erase(0, start);
    return true;
}

}  // namespace

bool parse_script(std::string_view text, const std::string& file_name, Script* out, std::string* err) {
    int number = 0;
    while (!text.empty()) {
        size_t end = std::min(text.find('\n'), text.size());
        if (!parse_numbered_line(text.substr(0, end), ++number, file_name, out, err)) return false;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return true;
}

// Reads the script on fd a piece at a time, parsing each line as it is
// whole, so that a script too large, or a line that never ends (as from
// /dev/zero), is refused without being held.
bool read_script(int fd, const std::string& path, Script* out, std::string* err) {
    std::string pending;
    std::vector<char> buf(kReadBytes);
    size_t total = 0;
    int number = 0;
    for (;;) {
        ssize_t got = ::read(fd, buf.data(), buf.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *err = trf("cannot read script %s: %s", path.c_str(), system_error(errno));
            return false;
        }
        if (got == 0) break;
        total += static_cast<size_t>(got);
        if (total > kMaxScriptBytes) {
            *err = trf("%s: larger than %zu bytes, the most a script may be", path.c_str(), kMaxScriptBytes);
            return false;
        }
        pending.append(buf.data(), static_cast<size_t>(got));
        std::string why;
        if (!parse_whole_lines(&pending, &number, path, out, err)) return false;
        if (!words_fit(pending, &why)) {
            *err = path + ":" + std::to_string(number + 1) + ": " + why;
            return false;
        }
    }
    return pending.empty() || parse_numbered_line(pending, number + 1, path, out, err);
}

bool load_script(const std::string& path, Script* out, std::string* err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *err = trf("cannot read script %s: %s", path.c_str(), system_error(errno));
        return false;
    }
    bool ok = read_script(fd, path, out, err);
    close(fd);
    return ok;
}

MenuReply ScriptPerson::menu(const MenuShown& shown) {
    MenuReply choice = {.Result = kMenuLeft, .Cursor = shown.Cursor};
    if (script_.Menus.empty()) return choice;
    const ScriptMenu& next = script_.Menus.front();
    choice.Result = next.Result;
    if (next.Cursor) choice.Cursor = *next.Cursor;
    script_.Menus.pop_front();
    return choice;
}

int16_t ScriptPerson::open(std::string_view, const std::string&, uint8_t, int16_t fallback) {
    if (script_.Opens.empty()) return fallback;
    int16_t result = script_.Opens.front();
    script_.Opens.pop_front();
    return result;
}

std::optional<std::vector<std::string>> ScriptPerson::list() {
    last_list_fault_ = {};
    if (script_.Lists.empty()) return std::nullopt;
    ScriptList next = std::move(script_.Lists.front());
    script_.Lists.pop_front();
    last_list_fault_ = next.Fault;
    return std::move(next.Names);
}

void ScriptPerson::notice(const std::string& text) { tell("kob-host", utf8_to_locale(text)); }

ReplyFault ScriptPerson::reply_fault(uint32_t call) {
    auto found = script_.Faults.find(call);
    return found != script_.Faults.end() ? found->second : ReplyFault{};
}
