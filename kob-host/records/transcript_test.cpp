#include "kob-host/records/transcript.h"

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "gtest/gtest.h"
#include "kob-host/records/cp932.h"

namespace {

TEST(JsonQuoteCp932, DecodesOrEscapesEveryByte) {
    const struct {
        std::string cp932;
        std::string json;
    } cases[] = {
        {"", "\"\""},
        {"C:\\DOC\\MEMO.TXT", "\"C:\\\\DOC\\\\MEMO.TXT\""},
        {"say \"hi\"\n\t", "\"say \\\"hi\\\"\\n\\t\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {"\x82\xcd", "\"\xe3\x81\xaf\""},                        // は
        {"\x95\x5c", "\"\xe8\xa1\xa8\""},                        // 表: its second byte is '\'
        {"\xb1", "\"\xef\xbd\xb1\""},                            // half-width katakana
        {"a\x80z", "\"a\\udc80z\""},                             // undefined byte
        {"\xfd\xfe\xff", "\"\\udcfd\\udcfe\\udcff\""},
        {"\x85\x40", "\"\\udc85@\""},                            // undefined pair: lead byte escaped
        {"end\x82", "\"end\\udc82\""},                           // a lead byte cut off
        {"\x82\xcd\x80\x82\xcd", "\"\xe3\x81\xaf\\udc80\xe3\x81\xaf\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json_quote_cp932(c.cp932), c.json) << c.json;
}

// CP932 holds some symbols twice (NEC's row 13 and its selection of IBM's
// characters); both copies decode to one character, which encodes as one of
// them. The other copy must go as escapes, or reading the transcript back
// would give other bytes than KOB sent; only its lead byte is escaped (a
// reader maps back escapes of 80h and above only), as for an undefined pair.
TEST(JsonQuote, EscapesTheCopyOfACharacterCp932HoldsTwice) {
    const struct {
        std::string cp932;
        std::string json;
    } cases[] = {
        {"\x81\xe0", "\"\xe2\x89\x92\""},                  // the copy that encodes back
        {"\x87\x90", "\"\\udc87\\udc90\""},                 // NEC's copy of the same sign
        {"\xed\x40\x82\xcd", "\"\\udced@\xe3\x81\xaf\""},  // IBM's sign in NEC's copy: lead escaped
    };
    for (const auto& c : cases) EXPECT_EQ(json_quote_cp932(c.cp932), c.json) << c.json;
}

TEST(JsonLine, KeepsFieldsInOrder) {
    JsonLine line;
    line.text("call", "menu").number("cursor", -1).boolean("answered", false).texts("entries", {"a", "\x80"});
    EXPECT_EQ(line.str(), "{\"call\":\"menu\",\"cursor\":-1,\"answered\":false,\"entries\":[\"a\",\"\\udc80\"]}");
    EXPECT_EQ(JsonLine().texts("names", {}).str(), "{\"names\":[]}");
    EXPECT_EQ(JsonLine(false).text("call", "x").str(), "{}");
}

TEST(Transcript, AppendsOneFlushedLinePerWrite) {
    char path[] = "/tmp/kob_transcript_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "old\n", 4), 4);
    close(fd);
    Transcript t;
    std::string err;
    ASSERT_TRUE(t.open(path, &err)) << err;
    t.write(JsonLine().number("exit", 0));
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();  // read while still open: the line is already flushed
    EXPECT_EQ(s.str(), "old\n{\"exit\":0}\n");
    unlink(path);
}

TEST(Transcript, NamesTheFileItCannotOpen) {
    Transcript t;
    std::string err;
    EXPECT_FALSE(t.open("/nonexistent-folder/t.jsonl", &err));
    EXPECT_NE(err.find("/nonexistent-folder/t.jsonl"), std::string::npos) << err;
}

TEST(Transcript, NamesTheFileItCannotWriteAndWritesNoMore) {
    Transcript t;
    std::string err;
    ASSERT_TRUE(t.open("/dev/full", &err)) << err;
    EXPECT_FALSE(t.write(JsonLine().number("exit", 0)));
    EXPECT_TRUE(t.failed());
    EXPECT_NE(t.error().find("/dev/full: No space left on device"), std::string::npos) << t.error();
    EXPECT_FALSE(t.write(JsonLine().number("exit", 0)));
}

TEST(Cp932, ConvertsBothWaysAndRefusesWhatItCannot) {
    std::string out;
    EXPECT_TRUE(utf8_to_cp932("\xe8\xa1\xa8.TXT", &out));
    EXPECT_EQ(out, "\x95\x5c.TXT");
    EXPECT_FALSE(utf8_to_cp932("\xf0\x9f\x98\x80", &out));  // an emoji
    EXPECT_FALSE(utf8_to_cp932("\xff", &out));              // not UTF-8
    EXPECT_TRUE(cp932_to_utf8("\x95\x5c", &out));
    EXPECT_EQ(out, "\xe8\xa1\xa8");
    EXPECT_FALSE(cp932_to_utf8("\x80", &out));
}

TEST(Cp932, ShownFormWritesAQuestionMarkForWhatItCannot) {
    EXPECT_EQ(utf8_to_cp932_shown("k.def:3: '\xe2\x98\x83' (U+2603) \xe8\xa1\xa8"), "k.def:3: '?' (U+2603) \x95\x5c");
    EXPECT_EQ(utf8_to_cp932_shown("a\xf0\x9f\x98\x80\xff" "b"), "a??b");
    EXPECT_EQ(utf8_to_cp932_shown("plain"), "plain");
}

}  // namespace
