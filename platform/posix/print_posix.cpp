// The POSIX side of the seam: formatting and printing.
//
// KOB's texts are CP932; the standard streams carry the terminal's encoding,
// UTF-8 unless the locale names CP932 itself. KOB's own texts convert from a
// table the build makes (kob_text_characters.h), anything else through iconv.

#include <errno.h>
#include <iconv.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "kob_text_characters.h"
#include "platform/platform.h"
#include "platform/posix/runtime_posix.h"
#include "protocol/cp932.h"

namespace {

// The longest text one print writes: the banner and start-up messages.
constexpr size_t kPrintBytes = 1024;

// True when the terminal's encoding is CP932 itself, so no conversion is
// due. The locale's name says so (ja_JP.SJIS, ja_JP.CP932 ...); asking the C
// library instead would load the locale, which costs more than KOB's whole
// start.
bool locale_is_cp932() {
    static int answer = -1;
    if (answer >= 0) return answer == 1;
    static const char* const kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    static const char* const kCp932Names[] = {"SJIS",  "SHIFT_JIS",   "SHIFT-JIS",
                                              "CP932", "WINDOWS-31J", "PCK"};
    const char* name = nullptr;
    for (const char* variable : kVariables) {
        name = getenv(variable);
        if (name != nullptr && name[0] != '\0') break;
    }
    const char* dot = name != nullptr ? strchr(name, '.') : nullptr;
    answer = 0;
    if (dot != nullptr) {
        for (const char* set : kCp932Names) {
            size_t n = strlen(set);
            if (strncasecmp(dot + 1, set, n) == 0 && (dot[n + 1] == '\0' || dot[n + 1] == '@')) {
                answer = 1;
            }
        }
    }
    return answer == 1;
}

// The UTF-8 form of a double-byte character of KOB's own texts, or null.
const char* known_character(uint16_t code) {
    const TextCharacter* c = text_character(code);
    return c != nullptr ? c->Utf8 : nullptr;
}

// Converts CP932 text to UTF-8 with iconv, in out, which holds at least 3
// bytes for each byte of text; a byte that does not convert is written as
// '?'. Returns the length written.
size_t iconv_to_utf8(const char* text, size_t length, char* out) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        memcpy(out, text, length);
        return length;
    }
    char* src = const_cast<char*>(text);
    size_t src_left = length;
    char* dst = out;
    size_t dst_left = length * 3;
    while (src_left > 0) {
        if (iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break;
        *dst++ = '?';
        --dst_left;
        ++src;
        --src_left;
    }
    iconv_close(cd);
    return length * 3 - dst_left;
}

// Converts CP932 text to UTF-8 in out (3 bytes for each byte of text).
// KOB's own texts convert from the built-in table; anything else, such as a
// path in a message, goes through iconv.
size_t cp932_to_utf8(const char* text, size_t length, char* out) {
    size_t n = 0;
    for (Cp932Walk w(text, length); !w.done(); w.next()) {
        const auto* c = reinterpret_cast<const unsigned char*>(text + w.At);
        if (c[0] < 0x80) {
            out[n++] = static_cast<char>(c[0]);
            continue;
        }
        const char* utf8 = w.Size == 2 ? known_character(static_cast<uint16_t>((c[0] << 8) | c[1])) : nullptr;
        if (utf8 == nullptr) return iconv_to_utf8(text, length, out);
        size_t k = strlen(utf8);
        memcpy(out + n, utf8, k);
        n += k;
    }
    return n;
}

bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t done = write(fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        p += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

}  // namespace

int16_t platform_format(char* dst, uint16_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf(dst, capacity, format, args);
    va_end(args);
    return n < 0 || n >= capacity ? -1 : static_cast<int16_t>(n);
}

int16_t platform_print(PlatformStream stream, const char* format, ...) {
    char text[kPrintBytes];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return 1;
    size_t length = static_cast<size_t>(n) < sizeof text ? n : sizeof text - 1;
    return posix_emit(stream, text, length) ? 0 : 1;
}

bool posix_write_stream(PlatformStream stream, const char* text, size_t length) {
    int fd = stream == kStandardError ? STDERR_FILENO : STDOUT_FILENO;
    if (length > kPrintBytes) length = kPrintBytes;
    if (locale_is_cp932()) return write_all(fd, text, length);
    char utf8[kPrintBytes * 3];
    return write_all(fd, utf8, cp932_to_utf8(text, length, utf8));
}
