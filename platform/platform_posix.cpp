// The POSIX side of the seam: files, printing, heap, clock and the INT 21h
// vector. The link to kob-host, which the vector leads to in a real run, is
// in link_posix.cpp.

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include "kob_text_characters.h"
#include "platform/platform.h"
#include "platform/test_support.h"

namespace {

// ---------------------------------------------------------------------------
// INT 21h: without a host behind the vector, every register comes back as it
// went, so the installation check finds no "VM".

void no_host(DosRegs*) {}

Int21Handler Vector = no_host;

// ---------------------------------------------------------------------------
// Line input: one read() of a block, then records found in it with memchr
// and handed out in place. The records are those of fgets; see
// platform_file_next_record.

// Files open at once: the definition file is read by one reader at a time.
constexpr int kMaxFiles = 2;
// The block read from the file at a time.
constexpr size_t kBlockBytes = 64 * 1024;

struct LineFile {
    int Fd = -1;
    bool Eof = false;
    size_t Start = 0;  // first unread byte of Block
    size_t End = 0;    // one past the last byte read into Block
    char Block[kBlockBytes];
    char Record[kBlockBytes];  // a record that runs past the end of Block
};

LineFile Files[kMaxFiles];

LineFile* file_of(int16_t handle) {
    if (handle < 0 || handle >= kMaxFiles || Files[handle].Fd < 0) return nullptr;
    return &Files[handle];
}

// Reads the next block; returns false at the end of the file or on an error,
// which ends reading as the end of the file does.
bool refill(LineFile* f) {
    ssize_t got;
    do {
        got = read(f->Fd, f->Block, kBlockBytes);
    } while (got < 0 && errno == EINTR);
    f->Start = 0;
    f->End = got > 0 ? static_cast<size_t>(got) : 0;
    if (got <= 0) f->Eof = true;
    return got > 0;
}

// Reads a record that may run past the end of the block, into the file's
// record buffer: at most want bytes, up to and including an LF.
// Kept out of line, so that the common case stays small.
__attribute__((noinline)) const char* gather_record(LineFile* f, size_t want,
                                                   uint16_t* length) {
    size_t n = 0;
    while (f != nullptr && n < want) {
        if (f->Start == f->End && !refill(f)) break;
        const char* from = f->Block + f->Start;
        size_t take = f->End - f->Start;
        if (take > want - n) take = want - n;
        const char* lf = static_cast<const char*>(memchr(from, '\n', take));
        if (lf != nullptr) take = static_cast<size_t>(lf - from) + 1;
        memcpy(f->Record + n, from, take);
        n += take;
        f->Start += take;
        if (lf != nullptr) break;
    }
    *length = static_cast<uint16_t>(n);
    return f != nullptr ? f->Record : "";
}

// ---------------------------------------------------------------------------
// Printing.

// The longest text one print writes: the banner and start-up messages.
constexpr size_t kPrintBytes = 1024;

// What tests capture of each stream.
constexpr size_t kCaptureBytes = 8192;

struct Capture {
    size_t Length;
    char Text[kCaptureBytes];
};

bool Capturing = false;
Capture Captured[3];

void capture(Capture* c, const char* text, size_t length) {
    size_t room = kCaptureBytes - 1 - c->Length;
    if (length > room) length = room;
    memcpy(c->Text + c->Length, text, length);
    c->Length += length;
    c->Text[c->Length] = '\0';
}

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

bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The UTF-8 form of a double-byte character of KOB's own texts, or null.
const char* known_character(uint16_t code) {
    const TextCharacter* first = kTextCharacters;
    const TextCharacter* last = kTextCharacters + sizeof kTextCharacters / sizeof kTextCharacters[0];
    while (first < last) {
        const TextCharacter* mid = first + (last - first) / 2;
        if (mid->Cp932 == code) return mid->Utf8;
        if (mid->Cp932 < code) first = mid + 1; else last = mid;
    }
    return nullptr;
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
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out[n++] = static_cast<char>(c);
            continue;
        }
        const char* utf8 = nullptr;
        if (is_lead_byte(c) && i + 1 < length) {
            utf8 = known_character(static_cast<uint16_t>((c << 8) | static_cast<unsigned char>(text[i + 1])));
        }
        if (utf8 == nullptr) return iconv_to_utf8(text, length, out);
        size_t k = strlen(utf8);
        memcpy(out + n, utf8, k);
        n += k;
        ++i;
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

// ---------------------------------------------------------------------------
// Heap and clock, with the tests' hooks.

int AllocationsLeft = -1;
int LiveBlocks = 0;
bool FixedClock = false;
PlatformTime Clock;

}  // namespace

void platform_int21(DosRegs* regs) { Vector(regs); }

Int21Handler platform_set_int21(Int21Handler handler) {
    Int21Handler old = Vector;
    Vector = handler != nullptr ? handler : no_host;
    return old;
}

int16_t platform_file_open(const char* path) {
    for (int16_t h = 0; h < kMaxFiles; ++h) {
        LineFile& f = Files[h];
        if (f.Fd >= 0) continue;
        f.Fd = open(path, O_RDONLY | O_CLOEXEC);
        if (f.Fd < 0) return -1;
        f.Eof = false;
        f.Start = f.End = 0;
        return h;
    }
    return -1;
}

const char* platform_file_next_record(int16_t handle, uint16_t limit, uint16_t* length) {
    LineFile* f = file_of(handle);
    size_t want = limit > 0 ? limit - 1u : 0;
    // More bytes in the block than a record can have: the record lies whole
    // in the block, and is handed out in place.
    if (f != nullptr && f->End - f->Start > want) {
        const char* from = f->Block + f->Start;
        const char* lf = static_cast<const char*>(memchr(from, '\n', want));
        size_t n = lf != nullptr ? static_cast<size_t>(lf - from) + 1 : want;
        f->Start += n;
        *length = static_cast<uint16_t>(n);
        return from;
    }
    return gather_record(f, want, length);
}

int16_t platform_file_eof(int16_t handle) {
    LineFile* f = file_of(handle);
    return f == nullptr || f->Eof;
}

void platform_file_close(int16_t handle) {
    LineFile* f = file_of(handle);
    if (f == nullptr) return;
    close(f->Fd);
    f->Fd = -1;
}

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
    if (Capturing) {
        capture(&Captured[stream], text, length);
        return 0;
    }
    int fd = stream == kStandardError ? STDERR_FILENO : STDOUT_FILENO;
    if (locale_is_cp932()) return write_all(fd, text, length) ? 0 : 1;
    char utf8[kPrintBytes * 3];
    return write_all(fd, utf8, cp932_to_utf8(text, length, utf8)) ? 0 : 1;
}

void* platform_alloc(uint16_t size) {
    if (AllocationsLeft == 0) return nullptr;
    if (AllocationsLeft > 0) --AllocationsLeft;
    void* block = malloc(size > 0 ? size : 1);
    if (block != nullptr) ++LiveBlocks;
    return block;
}

void platform_free(void* block) {
    if (block == nullptr) return;
    --LiveBlocks;
    free(block);
}

void platform_local_time(PlatformTime* out) {
    if (FixedClock) {
        *out = Clock;
        return;
    }
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    out->Year = static_cast<uint16_t>(local.tm_year + 1900);
    out->Month = static_cast<uint8_t>(local.tm_mon + 1);
    out->Day = static_cast<uint8_t>(local.tm_mday);
    out->Weekday = static_cast<uint8_t>(local.tm_wday);
    out->Hour = static_cast<uint8_t>(local.tm_hour);
    out->Minute = static_cast<uint8_t>(local.tm_min);
    out->Second = static_cast<uint8_t>(local.tm_sec);
}

void platform_test_set_clock(const PlatformTime* time) {
    FixedClock = time != nullptr;
    if (time != nullptr) Clock = *time;
}

void platform_test_fail_allocations_after(int successes) { AllocationsLeft = successes; }

int platform_test_live_blocks() { return LiveBlocks; }

void platform_test_capture_output(bool on) {
    Capturing = on;
    for (Capture& c : Captured) {
        c.Length = 0;
        c.Text[0] = '\0';
    }
}

const char* platform_test_captured(PlatformStream stream) { return Captured[stream].Text; }
