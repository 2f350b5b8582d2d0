/*
 * Builds one JSON object per line in memory and appends it to a file descriptor. JsonLine's
 * methods add fields to a string that starts with the opening brace, and text values are decoded
 * from CP932 before they are escaped. Transcript::write() closes the object through str(), adds
 * the line feed and hands the bytes to the kernel unbuffered; its first error is kept and stops
 * later writes.
 */
#include "kob-host/records/transcript.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "kob-host/records/cp932.h"
#include "kob-host/records/language.h"

namespace {

// A new transcript file: read and write for all, as the umask allows.
constexpr mode_t kNewFileMode = 0666;

// The escapes JSON has names for; other control characters go as \u00NN.
struct NamedEscape {
    char Byte;
    const char* Escape;
};

constexpr NamedEscape kNamedEscapes[] = {
    {.Byte = '"', .Escape = "\\\""}, {.Byte = '\\', .Escape = "\\\\"}, {.Byte = '\b', .Escape = "\\b"},
    {.Byte = '\f', .Escape = "\\f"}, {.Byte = '\n', .Escape = "\\n"},  {.Byte = '\r', .Escape = "\\r"},
    {.Byte = '\t', .Escape = "\\t"},
};

void append_hex_escape(std::string* out, const char* prefix, unsigned value, int digits) {
    char buf[16];
    snprintf(buf, sizeof buf, "%s%0*x", prefix, digits, value);
    *out += buf;
}

// Appends UTF-8 text with JSON's escapes; characters beyond ASCII stay as they are.
void append_escaped(std::string* out, std::string_view utf8) {
    // Going byte by byte is sound here: in UTF-8 each byte of a character beyond ASCII is 80h or
    // more, so none can match a quote, a backslash or a control.
    for (char c : utf8) {
        const NamedEscape* named = nullptr;
        for (const NamedEscape& e : kNamedEscapes) {
            if (e.Byte == c) named = &e;
        }
        if (named != nullptr) {
            *out += named->Escape;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The cast matters where char is signed: E3h would be negative there and pass for a
            // control.
            append_hex_escape(out, "\\u", static_cast<unsigned char>(c), 4);
        } else {
            *out += c;
        }
    }
}

}  // namespace

std::string json_quote_cp932(std::string_view cp932) {
    std::string out = "\"";
    cp932_decode(
        cp932, [&](std::string_view utf8) { append_escaped(&out, utf8); },
        [&](uint8_t byte) { append_hex_escape(&out, "\\udc", byte, 2); });
    out += '"';
    return out;
}

void JsonLine::key(std::string_view name) {
    // body_ holds just "{" until the first field, so a longer body means that a comma is due.
    if (body_.size() > 1) body_ += ',';
    body_ += '"';
    append_escaped(&body_, name);
    body_ += "\":";
}

JsonLine& JsonLine::text(std::string_view name, std::string_view cp932) {
    // Returning before key() leaves body_ at "{", so str() gives "{}" for an inactive line.
    if (!active_) return *this;
    key(name);
    body_ += json_quote_cp932(cp932);
    return *this;
}

JsonLine& JsonLine::number(std::string_view name, long value) {
    if (!active_) return *this;
    key(name);
    body_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::boolean(std::string_view name, bool value) {
    if (!active_) return *this;
    key(name);
    body_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::texts(std::string_view name, const std::vector<std::string>& cp932) {
    if (!active_) return *this;
    key(name);
    body_ += '[';
    for (size_t i = 0; i < cp932.size(); ++i) {
        if (i > 0) body_ += ',';
        body_ += json_quote_cp932(cp932[i]);
    }
    body_ += ']';
    return *this;
}

Transcript::~Transcript() {
    if (fd_ >= 0) close(fd_);
}

bool Transcript::open(const std::string& path, std::string* err) {
    // O_APPEND moves each write to the file's current end, even when another process has extended
    // it; O_CLOEXEC keeps the descriptor out of programs that this process executes.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kNewFileMode);
    if (fd_ < 0) {
        *err = trf("cannot open transcript %s: %s", path.c_str(), system_error(errno));
        return false;
    }
    path_ = path;
    return true;
}

bool Transcript::write(const JsonLine& line) {
    // Having no file counts as success, an earlier failure does not. Stopping there also keeps a
    // later line from being joined to a fragment.
    if (fd_ < 0 || failed()) return !failed();
    std::string text = line.str() + "\n";
    std::string_view rest = text;
    // One write takes the whole line; the loop only finishes a write that a
    // full disk cut short, so that what is written is not lost.
    while (!rest.empty()) {
        ssize_t wrote = ::write(fd_, rest.data(), rest.size());
        // A signal came before any byte was written, so the same rest is tried again.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // A write that returns 0 sets no errno, so a full disk is reported for it.
            error_ = trf("cannot write transcript %s: %s", path_.c_str(), system_error(wrote < 0 ? errno : ENOSPC));
            return false;
        }
        rest.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}
