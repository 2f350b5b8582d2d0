#include "resident/english.h"

#include "kob_text_english.h"
#include "protocol/bytes.h"
#include "protocol/cp932.h"

namespace {

// The conversions a text of KOB's holds at most (two in the longest).
constexpr int kMaxParts = 4;

// Where each conversion's text lies in the message.
struct Parts {
    uint16_t Start[kMaxParts];
    uint16_t Length[kMaxParts];
    int Count;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the number at text[at] on, as %d writes it, or 0.
uint16_t number_length(const char* text, uint16_t at, uint16_t length) {
    uint16_t n = at < length && text[at] == '-' ? 1 : 0;
    uint16_t digits = n;
    while (at + n < length && is_digit(text[at + n])) ++n;
    return n > digits ? n : 0;
}

// Matches text[at..length) against format, adding each conversion's text
// to *parts. A %s takes whole CP932 characters, the fewest that let the
// rest match.
bool match(const char* format, const char* text, uint16_t at, uint16_t length, Parts* parts) {
    for (; *format != '\0'; ++format, ++at) {
        if (*format != '%') {
            if (at >= length || text[at] != *format) return false;
            continue;
        }
        char conversion = format[1];
        if ((conversion != 's' && conversion != 'd') || parts->Count == kMaxParts) return false;
        int i = parts->Count++;
        parts->Start[i] = at;
        format += 2;
        if (conversion == 'd') {
            parts->Length[i] = number_length(text, at, length);
            if (parts->Length[i] == 0) return false;
            at = static_cast<uint16_t>(at + parts->Length[i]);
        } else {
            for (uint16_t n = 0;; n = static_cast<uint16_t>(n + cp932_char_size(text + at + n, length - at - n))) {
                parts->Length[i] = n;
                parts->Count = i + 1;
                if (match(format, text, static_cast<uint16_t>(at + n), length, parts)) return true;
                if (at + n >= length) return false;
            }
        }
        return match(format, text, at, length, parts);
    }
    return at == length;
}

// Writes english into out with its conversions filled from text's parts.
uint16_t fill(const char* english, const char* text, const Parts& parts, char* out,
              uint16_t capacity) {
    uint16_t n = 0;
    int next = 0;
    auto put = [&](const char* bytes, uint16_t count) {
        for (uint16_t i = 0; i < count && n + 1 < capacity; ++i) out[n++] = bytes[i];
    };
    for (const char* p = english; *p != '\0'; ++p) {
        if (*p != '%' || p[1] == '\0') {
            put(p, 1);
            continue;
        }
        ++p;
        if (next < parts.Count) put(text + parts.Start[next], parts.Length[next]);
        ++next;
    }
    out[n] = '\0';
    return n;
}

}  // namespace

uint16_t english_form(const char* text, uint16_t length, char* out, uint16_t capacity) {
    for (const TextEnglish& form : kTextEnglish) {
        Parts parts = {};
        if (match(form.Text, text, 0, length, &parts))
            return fill(form.English, text, parts, out, capacity);
    }
    uint16_t n = length < capacity ? length : static_cast<uint16_t>(capacity - 1);
    bytes_copy(out, text, n);
    out[n] = '\0';
    return n;
}
