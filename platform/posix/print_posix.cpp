// The POSIX side of the seam: formatting and printing.
//
// KOB's texts are CP932; the standard streams carry the terminal's encoding,
// UTF-8 unless the locale names CP932 itself. They convert from the tables
// the build makes (protocol/cp932_unicode.h), without loading iconv.

#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "platform/format_text.h"
#include "platform/platform.h"
#include "platform/posix/runtime_posix.h"
#include "protocol/cp932_unicode.h"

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

// Converts CP932 text to UTF-8 in out, which holds at least 3 bytes for
// each byte of text; a byte that does not convert is written as '?'.
// Returns the length written.
size_t cp932_to_utf8(const char* text, size_t length, char* out) {
    size_t read = 0, written = 0;
    while (read < length) {
        Cp932Run run = cp932_to_utf8_run(text + read, length - read, out + written, length * 3 - written);
        read += run.Read;
        written += run.Written;
        if (run.Done) break;
        out[written++] = '?';
        ++read;
    }
    return written;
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

int16_t platform_print(PlatformStream stream, const char* format, ...) {
    char text[kPrintBytes];
    va_list args;
    va_start(args, format);
    int16_t n = format_text(text, sizeof text, format, args);
    va_end(args);
    // A text too long for the buffer is written as far as it fitted.
    size_t length = n >= 0 ? static_cast<size_t>(n) : strlen(text);
    return posix_emit(stream, text, length) ? 0 : 1;
}

bool posix_write_stream(PlatformStream stream, const char* text, size_t length) {
    int fd = stream == kStandardError ? STDERR_FILENO : STDOUT_FILENO;
    if (length > kPrintBytes) length = kPrintBytes;
    if (locale_is_cp932()) return write_all(fd, text, length);
    char utf8[kPrintBytes * 3];
    return write_all(fd, utf8, cp932_to_utf8(text, length, utf8));
}
