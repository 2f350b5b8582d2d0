// Any CP932 bytes in a transcript line: the line is one JSON object on one
// line, and each of its strings, read back (UTF-8 text encoded to CP932, a
// \udcNN escape as the byte NN), gives the exact bytes that were written.

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kob-host/records/cp932.h"
#include "kob-host/records/transcript.h"

namespace {

// The most strings one input makes: one text and the rest in an array.
constexpr size_t kMaxStrings = 4;

// Reads JSON back from a line, checking its shape as it goes.
class JsonReader {
  public:
    explicit JsonReader(std::string_view line) : line_(line) {}

    void expect(char c) {
        FUZZ_CHECK(at_ < line_.size() && line_[at_] == c);
        ++at_;
    }
    bool next_is(char c) const { return at_ < line_.size() && line_[at_] == c; }
    bool done() const { return at_ == line_.size(); }

    // A key: plain ASCII here.
    void key(std::string_view name) {
        FUZZ_CHECK(string() == name);
        expect(':');
    }

    // An integer.
    long number() {
        bool negative = next_is('-');
        if (negative) ++at_;
        FUZZ_CHECK(at_ < line_.size() && is_digit(line_[at_]));
        long value = 0;
        while (at_ < line_.size() && is_digit(line_[at_])) value = value * 10 + (line_[at_++] - '0');
        return negative ? -value : value;
    }

    // A string, read back to the CP932 bytes it stands for.
    std::string string() {
        expect('"');
        std::string bytes;
        std::string utf8;
        while (!next_is('"')) {
            FUZZ_CHECK(at_ < line_.size());
            uint8_t c = static_cast<uint8_t>(line_[at_++]);
            FUZZ_CHECK(c >= 0x20);
            if (c != '\\') {
                utf8 += static_cast<char>(c);
                continue;
            }
            FUZZ_CHECK(at_ < line_.size());
            char e = line_[at_++];
            if (e != 'u') {
                utf8 += named_escape(e);
                continue;
            }
            unsigned unit = hex(4);
            if (unit >= 0xDC00 && unit <= 0xDCFF) {
                FUZZ_CHECK(unit >= 0xDC80);  // what a reader's surrogateescape maps back
                flush(&utf8, &bytes);
                bytes += static_cast<char>(unit & 0xFF);
            } else {
                FUZZ_CHECK(unit < 0x20);  // the writer escapes only control characters
                utf8 += static_cast<char>(unit);
            }
        }
        expect('"');
        flush(&utf8, &bytes);
        return bytes;
    }

  private:
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    static char named_escape(char e) {
        const std::string_view from = "\"\\/bfnrt";
        const std::string_view to = "\"\\/\b\f\n\r\t";
        size_t at = from.find(e);
        FUZZ_CHECK(at != std::string_view::npos);
        return to[at];
    }

    unsigned hex(int digits) {
        unsigned value = 0;
        for (int i = 0; i < digits; ++i) {
            FUZZ_CHECK(at_ < line_.size());
            char c = line_[at_++];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            FUZZ_CHECK(d >= 0);
            value = value * 16 + d;
        }
        return value;
    }

    // Encodes the UTF-8 read so far back to CP932.
    static void flush(std::string* utf8, std::string* bytes) {
        if (utf8->empty()) return;
        std::string cp932;
        FUZZ_CHECK(utf8_to_cp932(*utf8, &cp932));
        *bytes += cp932;
        utf8->clear();
    }

    std::string_view line_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in(data, size);
    int16_t value = static_cast<int16_t>(in.word());
    size_t count = in.byte() % kMaxStrings + 1;
    std::vector<std::string> texts;
    for (size_t i = 0; i + 1 < count; ++i) texts.push_back(in.take(in.byte()));
    texts.push_back(in.take(size));
    std::vector<std::string> rest(texts.begin() + 1, texts.end());

    JsonLine line;
    line.text("text", texts[0]).number("value", value).texts("names", rest).boolean("ok", true);
    std::string written = line.str();
    FUZZ_CHECK(written.find('\n') == std::string::npos);

    JsonReader reader(written);
    reader.expect('{');
    reader.key("text");
    FUZZ_CHECK(reader.string() == texts[0]);
    reader.expect(',');
    reader.key("value");
    FUZZ_CHECK(reader.number() == value);
    reader.expect(',');
    reader.key("names");
    reader.expect('[');
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i > 0) reader.expect(',');
        FUZZ_CHECK(reader.string() == rest[i]);
    }
    reader.expect(']');
    reader.expect(',');
    reader.key("ok");
    for (char c : std::string_view("true")) reader.expect(c);
    reader.expect('}');
    FUZZ_CHECK(reader.done());
    return 0;
}
