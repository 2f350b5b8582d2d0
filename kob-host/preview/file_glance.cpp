#include "kob-host/preview/file_glance.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "kob-host/records/cp932.h"
#include "kob-host/records/shown_text.h"

namespace {

// UTF-8's characters of more than one byte, by their first byte: how long
// they are and the range their second byte must lie in, which leaves out
// the overlong forms, the surrogates and what lies past U+10FFFF.
struct Utf8Lead {
    uint8_t First, Last;
    size_t Length;
    uint8_t SecondLow, SecondHigh;
};
constexpr Utf8Lead kUtf8Leads[] = {
    {.First = 0xC2, .Last = 0xDF, .Length = 2, .SecondLow = 0x80, .SecondHigh = 0xBF},
    {.First = 0xE0, .Last = 0xE0, .Length = 3, .SecondLow = 0xA0, .SecondHigh = 0xBF},
    {.First = 0xE1, .Last = 0xEC, .Length = 3, .SecondLow = 0x80, .SecondHigh = 0xBF},
    {.First = 0xED, .Last = 0xED, .Length = 3, .SecondLow = 0x80, .SecondHigh = 0x9F},
    {.First = 0xEE, .Last = 0xEF, .Length = 3, .SecondLow = 0x80, .SecondHigh = 0xBF},
    {.First = 0xF0, .Last = 0xF0, .Length = 4, .SecondLow = 0x90, .SecondHigh = 0xBF},
    {.First = 0xF1, .Last = 0xF3, .Length = 4, .SecondLow = 0x80, .SecondHigh = 0xBF},
    {.First = 0xF4, .Last = 0xF4, .Length = 4, .SecondLow = 0x80, .SecondHigh = 0x8F},
};
constexpr uint8_t kContinuationLow = 0x80;
constexpr uint8_t kContinuationHigh = 0xBF;
constexpr uint8_t kAsciiEnd = 0x80;

// The UTF-8 byte order mark, which a text may start with.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool within(uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; }

// True when text is UTF-8 throughout; when cut, a character that the end of
// text cuts short is allowed too. Writes into *whole the length of text
// without such a cut character.
bool is_utf8(std::string_view text, bool cut, size_t* whole) {
    for (size_t i = 0; i < text.size();) {
        uint8_t lead = static_cast<uint8_t>(text[i]);
        if (lead < kAsciiEnd) {
            ++i;
            continue;
        }
        const Utf8Lead* row = nullptr;
        for (const Utf8Lead& r : kUtf8Leads) {
            if (within(lead, r.First, r.Last)) row = &r;
        }
        if (row == nullptr) return false;
        for (size_t k = 1; k < row->Length; ++k) {
            if (i + k == text.size()) {
                *whole = i;
                return cut;
            }
            uint8_t b = static_cast<uint8_t>(text[i + k]);
            bool ok = k == 1 ? within(b, row->SecondLow, row->SecondHigh)
                             : within(b, kContinuationLow, kContinuationHigh);
            if (!ok) return false;
        }
        i += row->Length;
    }
    *whole = text.size();
    return true;
}

// The length of text without a lead byte that its end cuts from its trail.
size_t cp932_whole_length(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        size_t n = cp932_char_length(text.substr(i));
        if (n == 1 && i + 1 == text.size() && cp932_is_lead_byte(static_cast<uint8_t>(text[i]))) return i;
        i += n;
    }
    return text.size();
}

// The bytes of text decoded as *form says they read, as UTF-8.
std::string decoded_text(std::string_view text, bool cut, GlanceText* form) {
    size_t whole = 0;
    if (is_utf8(text, cut, &whole)) {
        *form = GlanceText::Utf8;
        std::string_view body = text.substr(0, whole);
        if (body.starts_with(kUtf8Mark)) body.remove_prefix(kUtf8Mark.size());
        return std::string(body);
    }
    std::string utf8;
    if (cp932_to_utf8(text.substr(0, cut ? cp932_whole_length(text) : text.size()), &utf8)) {
        *form = GlanceText::Cp932;
        return utf8;
    }
    *form = GlanceText::Other;
    return std::string(text);
}

// One line as the pane shows it: TABs turned into blanks to the next stop,
// at most kGlanceLineBytes of it, escaped. Columns are counted by bytes,
// which is exact for the ASCII indentation TABs mostly stand in.
std::string shown_line(std::string_view line) {
    std::string out;
    for (char c : line.substr(0, kGlanceLineBytes)) {
        if (c == '\t') {
            out.append(kGlanceTabStop - out.size() % kGlanceTabStop, ' ');
        } else {
            out += c;
        }
    }
    return shown_text(out);
}

// Opens the file that the O_PATH handle at reaches, for reading, through the
// handle itself, so that the file opened is the one whose type was seen.
// Without /proc that is impossible: the path is opened, never waiting and
// never taking a terminal, and the caller checks it is the same file.
int open_for_reading(int at, const std::string& path) {
    char through[sizeof "/proc/self/fd/" + 3 * sizeof(int)];
    snprintf(through, sizeof through, "/proc/self/fd/%d", at);
    const int flags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    // Reading need not touch the access time; only the owner may ask that.
    int fd = open(through, flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = open(through, flags);
    if (fd < 0 && errno == ENOENT) fd = open(path.c_str(), flags);
    return fd;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Reads up to kGlanceReadBytes from fd, a file of size bytes when it was
// looked at: room for that and one byte more, grown to kGlanceReadBytes
// only when the file holds more (a file whose size says 0 may still hold
// text), and no read past the size seen once it is all in. Returns false
// with errno set when a read fails.
bool read_start(int fd, uint64_t size, std::string* bytes) {
    bytes->resize(static_cast<size_t>(std::min<uint64_t>(size + 1, kGlanceReadBytes)));
    size_t got = 0;
    for (;;) {
        if (got == bytes->size()) {
            if (got == kGlanceReadBytes) break;
            bytes->resize(kGlanceReadBytes);
        }
        ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
        if (got == size && got < bytes->size()) break;
    }
    bytes->resize(got);
    return true;
}

}  // namespace

void glance_text(std::string_view bytes, bool cut, size_t max_lines, FileGlance* out) {
    out->Lines.clear();
    out->More = cut;
    if (bytes.find('\0') != std::string_view::npos) {
        out->Text = GlanceText::Binary;
        return;
    }
    std::string text = decoded_text(bytes, cut, &out->Text);
    std::string_view rest = text;
    while (!rest.empty()) {
        if (out->Lines.size() == max_lines) {
            out->More = true;
            return;
        }
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        out->Lines.push_back(shown_line(line));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
}

bool glance_file(const std::string& path, size_t max_lines, FileGlance* out) {
    int at = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (at < 0) return false;
    struct stat seen;
    if (fstat(at, &seen) != 0 || !S_ISREG(seen.st_mode)) {
        close(at);
        return false;
    }
    out->Size = static_cast<uint64_t>(seen.st_size);
    out->Modified = seen.st_mtim;
    int fd = open_for_reading(at, path);
    int error = errno;
    close(at);
    if (fd < 0) {
        out->Text = GlanceText::Unread;
        out->Error = error;
        return true;
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !same_file(seen, opened)) {
        close(fd);
        return false;
    }
    std::string bytes;
    bool read = read_start(fd, out->Size, &bytes);
    out->Error = read ? 0 : errno;
    close(fd);
    if (!read) {
        out->Text = GlanceText::Unread;
        return true;
    }
    glance_text(bytes, bytes.size() == kGlanceReadBytes && out->Size > kGlanceReadBytes, max_lines, out);
    return true;
}
