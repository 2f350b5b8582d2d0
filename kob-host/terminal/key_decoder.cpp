#include "kob-host/terminal/key_decoder.h"

namespace {

constexpr uint8_t kCsiIntroducer = '[';
constexpr uint8_t kSs3Introducer = 'O';
constexpr uint8_t kX10MouseFinal = 'M';
constexpr uint8_t kSgrMouseMarker = '<';
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kBackspace = 0x08;
// ESC [ M and three bytes: the button and the column and row, each plus 32
// (and the cell counted from 1).
constexpr size_t kX10MouseBytes = 6;
constexpr int kX10Offset = 33;
// The bits of a report's button number that name the button; the others
// are Shift, Alt, Ctrl and motion.
constexpr int kButtonBits = 0xC3;
// A number in a sequence larger than this is held at it.
constexpr int kLargestNumber = 1 << 20;

// A sequence's final byte and the key it stands for (ESC [ A, ESC O A...).
struct FinalKey {
    uint8_t Final;
    MenuKey Code;
};

constexpr FinalKey kFinalKeys[] = {
    {.Final = 'A', .Code = kKeyUp},   {.Final = 'B', .Code = kKeyDown}, {.Final = 'C', .Code = kKeyRight},
    {.Final = 'D', .Code = kKeyLeft}, {.Final = 'H', .Code = kKeyHome}, {.Final = 'F', .Code = kKeyEnd},
    {.Final = 'P', .Code = kKeyF1}, {.Final = 'M', .Code = kKeyEnter},
};

// The number of an ESC [ N ~ sequence and its key.
struct TildeKey {
    int Number;
    MenuKey Code;
};

constexpr TildeKey kTildeKeys[] = {
    {.Number = 1, .Code = kKeyHome}, {.Number = 7, .Code = kKeyHome},   {.Number = 4, .Code = kKeyEnd},
    {.Number = 8, .Code = kKeyEnd},  {.Number = 5, .Code = kKeyPageUp},  {.Number = 6, .Code = kKeyPageDown},
    {.Number = 3, .Code = kKeyDelete},   {.Number = 11, .Code = kKeyF1},
};

size_t ignored(size_t bytes, Key* key) {
    *key = Key{.Kind = KeyKind::Ignored, .Code = 0, .Char = 0, .Mouse = {}};
    return bytes;
}

size_t named(size_t bytes, MenuKey code, Key* key) {
    *key = Key{.Kind = KeyKind::Key, .Code = code, .Char = 0, .Mouse = {}};
    return bytes;
}

size_t mouse(size_t bytes, const MouseReport& report, Key* key) {
    *key = Key{.Kind = KeyKind::Mouse, .Code = 0, .Char = 0, .Mouse = report};
    return bytes;
}

// Not enough bytes yet: wait for more, or take what came as one unknown key.
size_t incomplete(size_t size, bool complete, Key* key) { return complete ? ignored(size, key) : 0; }

bool is_parameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The numbers of a parameter string "1;5" or "<0;230;5", up to count of them;
// returns how many it read. Anything but digits and ';' makes it fail (-1).
int read_numbers(const uint8_t* p, const uint8_t* end, int* numbers, int count) {
    int n = 0;
    int value = 0;
    bool any = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            if (value > kLargestNumber) value = kLargestNumber;
            any = true;
        } else if (*p == ';') {
            if (n < count) numbers[n] = value;
            ++n;
            value = 0;
            any = false;
        } else {
            return -1;
        }
    }
    if (any || n > 0) {
        if (n < count) numbers[n] = value;
        ++n;
    }
    return n;
}

MenuKey final_key(uint8_t final) {
    for (const FinalKey& k : kFinalKeys) {
        if (k.Final == final) return k.Code;
    }
    return 0;
}

MenuKey tilde_key(int number) {
    for (const TildeKey& k : kTildeKeys) {
        if (k.Number == number) return k.Code;
    }
    return 0;
}

// ESC [ < button ; column ; row M (press) or m (release).
size_t sgr_mouse(const uint8_t* params, const uint8_t* end, uint8_t final, size_t bytes, Key* key) {
    int n[3] = {0, 0, 0};
    if (final != 'M' && final != 'm') return ignored(bytes, key);
    if (read_numbers(params + 1, end, n, 3) != 3 || n[1] < 1 || n[2] < 1) return ignored(bytes, key);
    return mouse(bytes, MouseReport{.Button = n[0] & kButtonBits, .Press = final == 'M', .X = n[1] - 1, .Y = n[2] - 1}, key);
}

// The key of a whole sequence: its parameter bytes params..end and its final.
size_t sequence_key(const uint8_t* params, const uint8_t* end, uint8_t final, size_t bytes, Key* key) {
    if (params < end && *params == kSgrMouseMarker) return sgr_mouse(params, end, final, bytes, key);
    int n[2] = {0, 0};
    int count = read_numbers(params, end, n, 2);
    if (count < 0) return ignored(bytes, key);
    // A modifier (ESC [ 1 ; 5 A for Ctrl-Up) leaves the key what it is.
    MenuKey code = final == '~' ? tilde_key(n[0]) : (count == 0 || n[0] == 1 ? final_key(final) : 0);
    return code != 0 ? named(bytes, code, key) : ignored(bytes, key);
}

// A control sequence from ESC [ or ESC O: parameters, intermediates, final.
size_t control_sequence(const uint8_t* bytes, size_t size, bool complete, Key* key) {
    if (bytes[1] == kCsiIntroducer && size > 2 && bytes[2] == kX10MouseFinal) {
        if (size < kX10MouseBytes) return incomplete(size, complete, key);
        return mouse(kX10MouseBytes,
                     MouseReport{.Button = (bytes[3] - 32) & kButtonBits,
                                 .Press = ((bytes[3] - 32) & 3) != 3,
                                 .X = bytes[4] - kX10Offset,
                                 .Y = bytes[5] - kX10Offset},
                     key);
    }
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (bytes[1] == kCsiIntroducer && size > 2 && bytes[2] == kCsiIntroducer) {
        if (size < 4) return incomplete(size, complete, key);
        return bytes[3] == 'A' ? named(4, kKeyF1, key) : ignored(4, key);
    }
    size_t i = 2;
    while (i < size && is_parameter(bytes[i])) ++i;
    size_t params_end = i;
    while (i < size && is_intermediate(bytes[i])) ++i;
    if (i == size) return incomplete(size, complete, key);
    // A byte that cannot end a sequence cuts it short; it is read on its own.
    if (!is_final(bytes[i])) return ignored(i, key);
    return sequence_key(bytes + 2, bytes + params_end, bytes[i], i + 1, key);
}

// A UTF-8 character, or a byte that begins none (ignored).
size_t utf8_char(const uint8_t* bytes, size_t size, bool complete, Key* key) {
    uint8_t b = bytes[0];
    size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (length == 0) return ignored(1, key);
    size_t i = 1;
    while (i < size && i < length && is_continuation(bytes[i])) ++i;
    if (i < length) return i < size ? ignored(i, key) : incomplete(size, complete, key);
    char32_t c = b & (0xFF >> (length + 1));
    for (i = 1; i < length; ++i) c = (c << 6) | (bytes[i] & 0x3F);
    *key = Key{.Kind = KeyKind::Key, .Code = 0, .Char = c, .Mouse = {}};
    return length;
}

size_t plain_byte(uint8_t b, Key* key) {
    if (b == kDelete || b == kBackspace) return named(1, kKeyBackspace, key);
    if (b == 0) return ignored(1, key);
    *key = Key{.Kind = KeyKind::Key, .Code = b, .Char = b >= 0x20 ? static_cast<char32_t>(b) : 0, .Mouse = {}};
    return 1;
}

}  // namespace

size_t key_decode(const uint8_t* bytes, size_t size, bool complete, Key* key) {
    if (size == 0) return 0;
    if (bytes[0] != kKeyEscape) return bytes[0] < 0x80 ? plain_byte(bytes[0], key) : utf8_char(bytes, size, complete, key);
    if (size == 1) return complete ? named(1, kKeyEscape, key) : 0;
    if (bytes[1] == kCsiIntroducer || bytes[1] == kSs3Introducer) {
        if (size == 2) return incomplete(2, complete, key);  // Alt-[ or Alt-O
        return control_sequence(bytes, size, complete, key);
    }
    // Esc then another key at once: that key with Alt, which the menu does
    // not use. Two Esc bytes and nothing after them are the Esc key twice.
    Key inner;
    size_t taken = key_decode(bytes + 1, size - 1, complete, &inner);
    if (taken == 0) return 0;
    if (inner.Kind == KeyKind::Key && inner.Code == kKeyEscape && taken == 1 && size == 2) {
        return named(1, kKeyEscape, key);
    }
    return ignored(1 + taken, key);
}

bool click_is_double(ClickMemory* memory, int x, int y, int64_t now_ms) {
    bool twice = memory->AtMs >= 0 && now_ms - memory->AtMs <= kDoubleClickMs && memory->X == x && memory->Y == y;
    *memory = twice ? ClickMemory{} : ClickMemory{.AtMs = now_ms, .X = x, .Y = y};
    return twice;
}
