/*
 * Feeds short byte strings to key_decode and checks which key comes out and how many bytes it
 * took. The byte count matters as much as the key: a count too small leaves bytes behind to be
 * read as further keys, and 0 means that more bytes are awaited. Most tests are tables of named
 * rows run through decode_first, which keeps the kind, code and count; the text and mouse tests
 * call key_decode directly, since they need the character or the report. The last test covers
 * click_is_double, whose memory carries over from one press to the next.
 */
#include "kob-host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first key of a text: its kind, its code and how many bytes it took.
struct Decoded {
    KeyKind Kind;
    MenuKey Code;
    size_t Bytes;
};

// The key starts zeroed, so where key_decode returns 0 the kind and code say nothing about the
// bytes; check Bytes first.
Decoded decode_first(const std::string& text, bool complete) {
    Key key = {};
    size_t n = key_decode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), complete, &key);
    return {key.Kind, key.Code, n};
}

// The rows pass complete as false, so a sequence must be known by its last byte, without waiting
// for a timeout. Several byte forms share one key code, since terminals differ in what they send.
TEST(KeyDecoderTest, KnownSequencesAreTheirKeys) {
    const struct {
        const char* Name;
        std::string Bytes;
        MenuKey Code;
    } cases[] = {
        {"up", "\x1b[A", kKeyUp},
        {"up, application mode", "\x1bOA", kKeyUp},
        {"ctrl-up", "\x1b[1;5A", kKeyUp},
        {"right", "\x1b[C", kKeyRight},
        {"left", "\x1bOD", kKeyLeft},
        {"home", "\x1b[H", kKeyHome},
        {"home, vt", "\x1b[1~", kKeyHome},
        {"end", "\x1b[4~", kKeyEnd},
        {"page up", "\x1b[5~", kKeyPageUp},
        {"page down, with a modifier", "\x1b[6;2~", kKeyPageDown},
        {"f1", "\x1bOP", kKeyF1},
        {"f1, vt", "\x1b[11~", kKeyF1},
        {"f1, linux console", "\x1b[[A", kKeyF1},
        {"keypad enter", "\x1bOM", kKeyEnter},
        {"delete", "\x7f", kKeyBackspace},
        {"ctrl-h", "\x08", kKeyBackspace},
        {"enter", "\r", '\r'},
        {"q", "q", 'q'},
    };
    for (const auto& c : cases) {
        Decoded d = decode_first(c.Bytes, false);
        EXPECT_EQ(d.Kind, KeyKind::Key) << c.Name;
        EXPECT_EQ(d.Code, c.Code) << c.Name;
        EXPECT_EQ(d.Bytes, c.Bytes.size()) << c.Name;
    }
}

// A sequence the host does not know is read whole and dropped; none of it
// is left over to be read as keys (the Esc, '[' or the letters).
TEST(KeyDecoderTest, UnknownSequencesAndAltKeysAreReadWholeAndIgnored) {
    // Ctrl-space is built with std::string(1, '\0') because a string made from a literal would end
    // at the zero byte and be empty. A hex escape also runs on through any hex digits after it, so
    // a row for Alt with a letter from a to f needs its literal split after \x1b.
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"f12", "\x1b[24~"},
        {"insert", "\x1b[2~"},
        {"shift-tab", "\x1b[Z"},
        {"private mode report", "\x1b[?1;2c"},
        {"intermediate byte", "\x1b[1 q"},
        {"f5, linux console", "\x1b[[E"},
        {"ss3 with an unknown final", "\x1bOx"},
        {"alt-x", "\x1bx"},
        {"alt-q", "\x1bq"},
        {"alt-enter", "\x1b\r"},
        {"alt-up, as some terminals send it", "\x1b\x1b[A"},
        {"alt and a Japanese character", "\x1b\xe6\x97\xa5"},
        {"a byte that begins no UTF-8", "\xff"},
        {"a stray continuation byte", "\x80"},
        {"ctrl-space", std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        Decoded d = decode_first(c.Bytes, false);
        EXPECT_EQ(d.Kind, KeyKind::Ignored) << c.Name;
        EXPECT_EQ(d.Bytes, c.Bytes.size()) << c.Name;
    }
}

// Each row is decoded twice from the same bytes: with complete false it must take nothing, and
// with complete true it must take everything. Of these beginnings only the lone Esc turns into a
// key; the others are dropped as one ignored key.
TEST(KeyDecoderTest, AnUnfinishedSequenceWaitsThenGoesWhole) {
    const struct {
        const char* Name;
        std::string Bytes;
        KeyKind Kind;
        MenuKey Code;  // once nothing more came
    } cases[] = {
        {"a lone esc", "\x1b", KeyKind::Key, kKeyEscape},
        {"esc [", "\x1b[", KeyKind::Ignored, 0},
        {"esc O", "\x1bO", KeyKind::Ignored, 0},
        {"half a sequence", "\x1b[1;5", KeyKind::Ignored, 0},
        {"half a mouse report", "\x1b[<0;23", KeyKind::Ignored, 0},
        {"half an X10 report", "\x1b[M ", KeyKind::Ignored, 0},
        {"half a UTF-8 character", "\xe6\x97", KeyKind::Ignored, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_first(c.Bytes, false).Bytes, 0u) << c.Name;
        Decoded d = decode_first(c.Bytes, true);
        EXPECT_EQ(d.Kind, c.Kind) << c.Name;
        EXPECT_EQ(d.Code, c.Code) << c.Name;
        EXPECT_EQ(d.Bytes, c.Bytes.size()) << c.Name;
    }
    // The wait depends only on the number of pending bytes: exactly one gets the short wait, more
    // than one the long wait.
    EXPECT_EQ(key_wait_ms(1), 25) << "a lone Esc: the Esc key within 50 ms";
    EXPECT_EQ(key_wait_ms(2), 100) << "the rest of a sequence";
    EXPECT_EQ(key_wait_ms(5), 100) << "the rest of a sequence";
}

// With no more bytes to come, the first Esc takes one byte and leaves the second to be decoded by
// the next call. While more may come the pair must wait, because a sequence such as Esc Esc [ A is
// read as one Alt-key.
TEST(KeyDecoderTest, TwoEscapesAreTheEscKeyTwice) {
    Decoded first = decode_first("\x1b\x1b", true);
    EXPECT_EQ(first.Code, kKeyEscape);
    EXPECT_EQ(first.Bytes, 1u);
    EXPECT_EQ(decode_first("\x1b\x1b", false).Bytes, 0u) << "an Alt-key may follow";
}

// In the first text Esc, '[' and '1' are dropped as 3 bytes, and the Enter that cannot belong to
// the sequence stays for the next call. In the second, 0xE6 announces a three-byte character but
// 'q' is no continuation byte, so only the 1 byte goes.
TEST(KeyDecoderTest, ABadByteCutsASequenceShortAndIsReadOnItsOwn) {
    Decoded d = decode_first("\x1b[1\rq", false);
    EXPECT_EQ(d.Kind, KeyKind::Ignored);
    EXPECT_EQ(d.Bytes, 3u);
    Decoded utf8 = decode_first("\xe6q", false);
    EXPECT_EQ(utf8.Kind, KeyKind::Ignored);
    EXPECT_EQ(utf8.Bytes, 1u);
}

// The rows take one to four bytes, one for each length of UTF-8. For E6 97 A5 the payload bits are
// 6, 0x17 and 0x25, which join to 0x6000 + 0x5C0 + 0x25 = 0x65E5.
TEST(KeyDecoderTest, TextIsDecodedFromUtf8) {
    const struct {
        std::string Bytes;
        char32_t Char;
    } cases[] = {{"a", U'a'}, {"\xc3\xa9", U'\u00e9'}, {"\xe6\x97\xa5", U'\u65e5'}, {"\xf0\x9f\x98\x80", U'\U0001F600'}};
    for (const auto& c : cases) {
        Key key = {};
        size_t n = key_decode(reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size(), false, &key);
        EXPECT_EQ(n, c.Bytes.size()) << c.Bytes;
        EXPECT_EQ(key.Kind, KeyKind::Key) << c.Bytes;
        EXPECT_EQ(key.Char, c.Char) << c.Bytes;
    }
}

// Reports count cells from 1, so column 10 and row 5 become X 9 and Y 4. X10 adds 32 to its
// values: '*' is 42, hence column 10, and '%' is 37, hence row 5. One byte thus ends at column 255
// - 32 = 223, which SGR's decimal numbers pass. In SGR 81, 16 stands for Ctrl and is taken off to
// leave 65, the wheel.
TEST(KeyDecoderTest, MouseReportsGiveTheCellFromZero) {
    const struct {
        const char* Name;
        std::string Bytes;
        MouseReport Want;
    } cases[] = {
        {"sgr press", "\x1b[<0;10;5M", {.Button = 0, .Press = true, .X = 9, .Y = 4}},
        {"sgr release", "\x1b[<0;10;5m", {.Button = 0, .Press = false, .X = 9, .Y = 4}},
        {"sgr past column 223", "\x1b[<0;300;2M", {.Button = 0, .Press = true, .X = 299, .Y = 1}},
        {"sgr wheel down, ctrl held", "\x1b[<81;3;3M", {.Button = 65, .Press = true, .X = 2, .Y = 2}},
        {"x10 press", "\x1b[M *%", {.Button = 0, .Press = true, .X = 9, .Y = 4}},
        {"x10 release", "\x1b[M#*%", {.Button = 3, .Press = false, .X = 9, .Y = 4}},
    };
    for (const auto& c : cases) {
        Key key = {};
        size_t n = key_decode(reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size(), false, &key);
        EXPECT_EQ(n, c.Bytes.size()) << c.Name;
        // An ASSERT, since the Mouse fields mean nothing for another kind; it ends the whole test,
        // so later rows are not tried.
        ASSERT_EQ(key.Kind, KeyKind::Mouse) << c.Name;
        EXPECT_EQ(key.Mouse.Button, c.Want.Button) << c.Name;
        EXPECT_EQ(key.Mouse.Press, c.Want.Press) << c.Name;
        EXPECT_EQ(key.Mouse.X, c.Want.X) << c.Name;
        EXPECT_EQ(key.Mouse.Y, c.Want.Y) << c.Name;
    }
    EXPECT_EQ(decode_first("\x1b[<0;0;5M", false).Kind, KeyKind::Ignored) << "column 0 is no cell";
    EXPECT_EQ(decode_first("\x1b[<0;5M", false).Kind, KeyKind::Ignored) << "a number short";
}

// The presses share one memory, so their order and times matter. The press at 1500 comes only 100
// ms after the last one on the same cell and still is no double click, as the pair before it has
// been used up. The press at 1600 is then the one that 2001 is measured from.
TEST(KeyDecoderTest, ASecondPressSoonOnTheSameCellIsADoubleClick) {
    ClickMemory memory;
    EXPECT_FALSE(click_is_double(&memory, 5, 3, 1000));
    EXPECT_TRUE(click_is_double(&memory, 5, 3, 1400)) << "400 ms after";
    EXPECT_FALSE(click_is_double(&memory, 5, 3, 1500)) << "a third press starts anew";
    EXPECT_FALSE(click_is_double(&memory, 6, 3, 1600)) << "another cell";
    EXPECT_FALSE(click_is_double(&memory, 6, 3, 2001)) << "401 ms after: too late";
}

}  // namespace
