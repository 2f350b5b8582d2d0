/*
 * Builds JSON objects field by field as text and appends them, one a line, to a file. Each
 * JsonLine field method adds its name through key() and then its value; CP932 values go through
 * json_quote_cp932, which escapes the decoded text and the undecodable bytes separately.
 * Transcript::write closes the object through str(), and does nothing until open() has succeeded.
 */
#include "kob-host/transcript.h"

#include <errno.h>
#include <string.h>

#include "kob-host/cp932.h"

namespace {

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
    for (char c : utf8) {
        const NamedEscape* named = nullptr;
        for (const NamedEscape& e : kNamedEscapes) {
            if (e.Byte == c) named = &e;
        }
        if (named != nullptr) {
            *out += named->Escape;
        } else if (static_cast<unsigned char>(c) < 0x20) {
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
    // body_ starts as a lone "{", so a size above 1 means a field is already there and needs a
    // comma.
    if (body_.size() > 1) body_ += ',';
    body_ += '"';
    append_escaped(&body_, name);
    body_ += "\":";
}

JsonLine& JsonLine::text(std::string_view name, std::string_view cp932) {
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
    if (file_ != nullptr) fclose(file_);
}

bool Transcript::open(const std::string& path, std::string* err) {
    file_ = fopen(path.c_str(), "ae");
    if (file_ == nullptr) {
        *err = "cannot open transcript " + path + ": " + strerror(errno);
        return false;
    }
    path_ = path;
    return true;
}

void Transcript::write(const JsonLine& line) {
    if (file_ == nullptr) return;
    std::string text = line.str() + "\n";
    // fwrite may only fill the stdio buffer, so the flush is part of the test: a full disk can
    // show up there first.
    bool ok = fwrite(text.data(), 1, text.size(), file_) == text.size() && fflush(file_) == 0;
    if (!ok && !failed_) {
        fprintf(stderr, "kob-host: cannot write transcript %s: %s\n", path_.c_str(), strerror(errno));
        failed_ = true;
    }
}
