#include "platform/format_text.h"

#include "platform/platform.h"
#include "protocol/bytes.h"

namespace {

// The digits of the widest int (32 bits here), without a sign.
constexpr uint16_t kIntDigits = 10;
constexpr unsigned kDecimal = 10;

// The output so far: bytes past capacity - 1 are counted, not stored.
struct Output {
    char* Dst;
    uint16_t Capacity;
    uint32_t Length;
};

void put(Output* out, char c) {
    if (out->Length + 1 < out->Capacity) out->Dst[out->Length] = c;
    ++out->Length;
}

void put_run(Output* out, char c, int count) {
    for (; count > 0; --count) put(out, c);
}

void put_bytes(Output* out, const char* bytes, int count) {
    for (int i = 0; i < count; ++i) put(out, bytes[i]);
}

// One conversion's flag, width and precision (-1 when none is given).
struct Conversion {
    bool Left;
    int Width;
    int Precision;
};

int read_number(const char** at) {
    int n = 0;
    while (**at >= '0' && **at <= '9') n = n * kDecimal + (*(*at)++ - '0');
    return n;
}

// Writes the count bytes of body, padded with spaces to the width.
void put_padded(Output* out, const Conversion& conversion, const char* body, int count) {
    int pad = conversion.Width > count ? conversion.Width - count : 0;
    if (!conversion.Left) put_run(out, ' ', pad);
    put_bytes(out, body, count);
    if (conversion.Left) put_run(out, ' ', pad);
}

void put_text(Output* out, const Conversion& conversion, const char* text) {
    if (text == nullptr) text = "(null)";
    int count = 0;
    while (text[count] != '\0' && (conversion.Precision < 0 || count < conversion.Precision)) ++count;
    put_padded(out, conversion, text, count);
}

void put_int(Output* out, const Conversion& conversion, int value) {
    char digits[kIntDigits];
    int count = 0;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % kDecimal);
        magnitude /= kDecimal;
    } while (magnitude != 0);
    // printf writes no digit for a zero of precision 0.
    if (value == 0 && conversion.Precision == 0) count = 0;
    int zeros = conversion.Precision > count ? conversion.Precision - count : 0;
    char body[1 + 2 * kIntDigits + 1];
    int n = 0;
    if (value < 0) body[n++] = '-';
    // A precision beyond the buffer is cut to it: KOB's texts ask for 4 at most.
    for (; zeros > 0 && n < static_cast<int>(sizeof body) - count; --zeros) body[n++] = '0';
    while (count > 0) body[n++] = digits[--count];
    put_padded(out, conversion, body, n);
}

// Reads the flag, width and precision after a '%'.
Conversion read_spec(const char** at) {
    Conversion conversion = {.Left = false, .Width = 0, .Precision = -1};
    while (**at == '-') {
        conversion.Left = true;
        ++*at;
    }
    conversion.Width = read_number(at);
    if (**at == '.') {
        ++*at;
        conversion.Precision = read_number(at);
    }
    return conversion;
}

}  // namespace

int16_t format_text(char* dst, uint16_t capacity, const char* format, va_list args) {
    Output out = {.Dst = dst, .Capacity = capacity, .Length = 0};
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%') {
            put(&out, *at);
            continue;
        }
        ++at;
        Conversion conversion = read_spec(&at);
        char c;
        switch (*at) {
            case 's': put_text(&out, conversion, va_arg(args, const char*)); break;
            case 'd': put_int(&out, conversion, va_arg(args, int)); break;
            case 'c':
                c = static_cast<char>(va_arg(args, int));
                put_padded(&out, conversion, &c, 1);
                break;
            case '%': put(&out, '%'); break;
            case '\0': --at; break;  // a lone '%' at the end is dropped
            default: put(&out, *at); break;
        }
    }
    if (capacity > 0) dst[out.Length < capacity ? out.Length : capacity - 1u] = '\0';
    return out.Length < capacity ? static_cast<int16_t>(out.Length) : -1;
}

// The seam's formatting, the same on both sides.
int16_t platform_format(char* dst, uint16_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int16_t n = format_text(dst, capacity, format, args);
    va_end(args);
    return n;
}
