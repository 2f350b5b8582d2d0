#include "kob-host/records/cp932.h"

#include "protocol/cp932_unicode.h"

namespace {

// One direction of the built-in tables (protocol/cp932_unicode.h).
using Converter = Cp932Run (*)(const char* text, size_t length, char* out, size_t room);

// Converts with c from *in on, appending to *out, until the end of the input
// or a character that does not convert; *in is moved past what converted.
// Returns true at the end of the input. *out has room for any text: UTF-8
// takes at most three bytes for a byte of CP932, CP932 no more than one for
// a byte of UTF-8.
bool run(Converter c, std::string_view* in, std::string* out) {
    size_t had = out->size();
    out->resize(had + 3 * in->size());
    Cp932Run r = c(in->data(), in->size(), out->data() + had, out->size() - had);
    out->resize(had + r.Written);
    in->remove_prefix(r.Read);
    return r.Done;
}

// True when every byte is ASCII, which CP932 and UTF-8 write alike.
bool all_ascii(std::string_view text) {
    for (char b : text) {
        if (static_cast<unsigned char>(b) >= 0x80) return false;
    }
    return true;
}

// Converts with c, or copies ASCII as it is, which both write alike.
bool convert(Converter c, std::string_view in, std::string* out) {
    if (all_ascii(in)) {
        out->assign(in);
        return true;
    }
    out->clear();
    return run(c, &in, out);
}

}  // namespace

bool utf8_to_cp932(std::string_view utf8, std::string* out) { return convert(cp932_from_utf8, utf8, out); }

bool utf8_to_cp932_reading_back(std::string_view utf8, std::string* out) {
    out->resize(utf8.size());
    Cp932Run r = cp932_from_utf8_reading_back(utf8.data(), utf8.size(), out->data(), out->size());
    out->resize(r.Written);
    if (r.Done) return true;
    // Some character has no CP932 form, or one that reads back as another:
    // as much as utf8_to_cp932 converts.
    utf8_to_cp932(utf8, out);
    return false;
}

bool cp932_to_utf8(std::string_view cp932, std::string* out) { return convert(cp932_to_utf8_run, cp932, out); }

std::string utf8_to_cp932_shown(std::string_view utf8) {
    std::string out;
    if (convert(cp932_from_utf8, utf8, &out)) return out;
    out.clear();
    while (!utf8.empty()) {
        if (run(cp932_from_utf8, &utf8, &out)) break;
        // What does not convert: one character (a lead byte and the trail
        // bytes after it), or one byte that is not UTF-8.
        out += '?';
        size_t n = 1;
        while (n < utf8.size() && (static_cast<uint8_t>(utf8[n]) & 0xC0) == 0x80 &&
               static_cast<uint8_t>(utf8[0]) >= 0xC0)
            ++n;
        utf8.remove_prefix(n);
    }
    return out;
}

namespace {

// True when utf8, encoded again, gives back exactly the bytes cp932. Not so
// for the characters CP932 has twice (NEC's and IBM's copies of a symbol),
// which decode to one character that encodes as the other copy.
bool round_trips(std::string_view cp932, const std::string& utf8) {
    std::string back;
    return utf8_to_cp932(utf8, &back) && back == cp932;
}

// Hands over a run that decodes, a character at a time: those that come back
// exactly as text. Of the others only the first byte goes as an escape and
// decoding goes on from the next, as for a byte that does not decode: so
// every escaped byte is at least 80h (a trail byte may be ASCII).
void decode_characters(std::string_view run, const std::function<void(std::string_view)>& text,
                       const std::function<void(uint8_t)>& bad) {
    std::string utf8;
    while (!run.empty()) {
        std::string_view one = run.substr(0, cp932_char_length(run));
        if (cp932_to_utf8(one, &utf8) && round_trips(one, utf8)) {
            text(utf8);
            run.remove_prefix(one.size());
        } else {
            bad(static_cast<uint8_t>(run.front()));
            run.remove_prefix(1);
        }
    }
}

}  // namespace

void cp932_decode(std::string_view cp932, const std::function<void(std::string_view)>& text,
                  const std::function<void(uint8_t)>& bad) {
    if (all_ascii(cp932)) {
        if (!cp932.empty()) text(cp932);
        return;
    }
    std::string utf8;
    while (!cp932.empty()) {
        std::string_view rest = cp932;
        utf8.clear();
        bool done = run(cp932_to_utf8_run, &rest, &utf8);
        std::string_view run = cp932.substr(0, cp932.size() - rest.size());
        if (round_trips(run, utf8)) {
            if (!utf8.empty()) text(utf8);
        } else {
            decode_characters(run, text, bad);
        }
        cp932 = rest;
        if (done) return;
        bad(static_cast<uint8_t>(cp932.front()));
        cp932.remove_prefix(1);
    }
}

size_t cp932_char_length(std::string_view text) { return cp932_char_size(text.data(), text.size()); }
