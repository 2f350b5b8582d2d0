#include "resident/script.h"

#include "protocol/bytes.h"

ScriptQueues Answers;

namespace {

// The numbers a script may give: any value of a 16-bit register, signed or not.
constexpr int32_t kScriptNumberMin = -32768;
constexpr int32_t kScriptNumberMax = 65535;
constexpr int32_t kDecimal = 10;
// The most digits a number may have, as kob-host reads them (leading zeros
// count).
constexpr uint16_t kMaxDigits = 10;
// The words a line may have: a keyword and a list's names.
constexpr uint16_t kMaxWords = kMaxListNames + 1;

constexpr char kBadNumber[] = "not a number from -32768 to 65535";
constexpr char kFull[] = "more answers than KOBHOST holds";

// A word of a line: Length bytes from Text.
struct Word {
    const char* Text;
    uint16_t Length;
};

Word Words[kMaxWords];

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool is(const Word& w, const char* keyword) {
    return w.Length == text_length(keyword) && bytes_equal(w.Text, keyword, w.Length);
}

// Splits a line into Words up to its comment. Returns the number of words,
// or kMaxWords + 1 when there are too many.
uint16_t split_words(const char* line, uint16_t length) {
    uint16_t count = 0;
    uint16_t i = 0;
    for (;;) {
        while (i < length && is_blank(line[i])) ++i;
        if (i == length || line[i] == '#') return count;
        if (count == kMaxWords) return kMaxWords + 1;
        uint16_t start = i;
        while (i < length && !is_blank(line[i])) ++i;
        Words[count++] = Word{line + start, static_cast<uint16_t>(i - start)};
    }
}

bool parse_number(const Word& w, int16_t* out) {
    bool negative = w.Length > 0 && w.Text[0] == '-';
    uint16_t first = negative ? 1 : 0;
    if (w.Length == first || w.Length - first > kMaxDigits) return false;
    int32_t value = 0;
    for (uint16_t i = first; i < w.Length; ++i) {
        if (w.Text[i] < '0' || w.Text[i] > '9') return false;
        // Past the range the value is out of it however it goes on; stop
        // before it overflows.
        if (value <= kScriptNumberMax) value = value * kDecimal + (w.Text[i] - '0');
    }
    if (negative) value = -value;
    if (value < kScriptNumberMin || value > kScriptNumberMax) return false;
    *out = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
    return true;
}

const char* add_menu(uint16_t count) {
    if (count < 2 || count > 3) return "expected 'menu RESULT [CURSOR]'";
    if (Answers.MenuCount == kMaxScriptMenus) return kFull;
    QueuedMenu& m = Answers.Menus[Answers.MenuCount];
    m.HasCursor = count == 3;
    if (!parse_number(Words[1], &m.Result) || (m.HasCursor && !parse_number(Words[2], &m.Cursor))) {
        return kBadNumber;
    }
    ++Answers.MenuCount;
    return nullptr;
}

const char* add_open(uint16_t count) {
    if (count != 2) return "expected 'open RESULT'";
    if (Answers.OpenCount == kMaxScriptOpens) return kFull;
    if (!parse_number(Words[1], &Answers.Opens[Answers.OpenCount])) return kBadNumber;
    ++Answers.OpenCount;
    return nullptr;
}

const char* add_list(uint16_t count) {
    if (Answers.ListCount == kMaxScriptLists || count > kMaxListNames + 1u) return kFull;
    QueuedList& list = Answers.Lists[Answers.ListCount];
    list.First = Answers.NamesUsed;
    list.Count = static_cast<uint16_t>(count - 1);
    for (uint16_t i = 1; i < count; ++i) {
        const Word& w = Words[i];
        if (Answers.NamesUsed + w.Length + 1u > kScriptNameBytes) return kFull;
        // The text may lie in Names: the name moves down over bytes read.
        __builtin_memmove(Answers.Names + Answers.NamesUsed, w.Text, w.Length);
        Answers.NamesUsed = static_cast<uint16_t>(Answers.NamesUsed + w.Length);
        Answers.Names[Answers.NamesUsed++] = '\0';
    }
    ++Answers.ListCount;
    return nullptr;
}

struct Keyword {
    const char* Word;
    const char* (*Add)(uint16_t count);
};

constexpr Keyword kKeywords[] = {
    {.Word = "menu", .Add = add_menu},
    {.Word = "open", .Add = add_open},
    {.Word = "list", .Add = add_list},
};

// Adds the answer of one line. Returns null, or why the line is bad.
const char* parse_line(const char* line, uint16_t length) {
    uint16_t count = split_words(line, length);
    if (count == 0) return nullptr;
    if (count > kMaxWords) return kFull;
    for (const Keyword& k : kKeywords) {
        if (is(Words[0], k.Word)) return k.Add(count);
    }
    return "unknown line (expected menu, open or list)";
}

}  // namespace

uint16_t script_parse(const char* text, uint16_t length, const char** why) {
    uint16_t number = 0;
    uint16_t at = 0;
    while (at < length) {
        ++number;
        const char* lf = bytes_find(text + at, '\n', length - at);
        uint16_t end = lf != nullptr ? static_cast<uint16_t>(lf - text) : length;
        *why = parse_line(text + at, static_cast<uint16_t>(end - at));
        if (*why != nullptr) return number;
        at = static_cast<uint16_t>(end + 1);
    }
    return 0;
}
