#include "resident/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kob-host/person/script.h"
#include "protocol/bytes.h"

namespace {

// KOBHOST's queues as kob-host's Script, so that the two parsers' results
// compare directly.
Script kobhost_script() {
    Script out;
    for (uint16_t i = 0; i < Answers.MenuCount; ++i) {
        const QueuedMenu& m = Answers.Menus[i];
        out.Menus.push_back(ScriptMenu{.Result = m.Result, .Cursor = {}});
        // Set only when the line gave a cursor, so that whatever Menus[i].Cursor holds for a line
        // without one stays out of the comparison.
        if (m.HasCursor) out.Menus.back().Cursor = m.Cursor;
    }
    for (uint16_t i = 0; i < Answers.OpenCount; ++i) out.Opens.push_back(Answers.Opens[i]);
    for (uint16_t i = 0; i < Answers.ListCount; ++i) {
        ScriptList list;
        const char* name = Answers.Names + Answers.Lists[i].First;
        // The names lie back to back, each with its NUL, so the step is the length plus one: after
        // "C:\A.TXT" (8 bytes) the next name starts 9 bytes on.
        for (uint16_t n = 0; n < Answers.Lists[i].Count; ++n, name += std::string(name).size() + 1) {
            list.Names.push_back(name);
        }
        out.Lists.push_back(list);
    }
    return out;
}

// The line KOBHOST refuses the text at (0: none).
uint16_t kobhost_parse(const std::string& text) {
    Answers = {};
    const char* why = nullptr;
    return script_parse(text.data(), static_cast<uint16_t>(text.size()), &why);
}

// The size checks are ASSERTs because the loops index b by a's size. An ASSERT leaves only this
// function, so the caller goes on with its next text.
void expect_same(const Script& a, const Script& b, const std::string& text) {
    ASSERT_EQ(a.Menus.size(), b.Menus.size()) << text;
    for (size_t i = 0; i < a.Menus.size(); ++i) {
        EXPECT_EQ(a.Menus[i].Result, b.Menus[i].Result) << text;
        EXPECT_EQ(a.Menus[i].Cursor, b.Menus[i].Cursor) << text;
    }
    EXPECT_EQ(a.Opens, b.Opens) << text;
    ASSERT_EQ(a.Lists.size(), b.Lists.size()) << text;
    for (size_t i = 0; i < a.Lists.size(); ++i) EXPECT_EQ(a.Lists[i].Names, b.Lists[i].Names) << text;
}

// KOBHOST reads a script in kob-host's format: every script that kob-host
// takes, KOBHOST takes with the same answers.
TEST(KobhostScript, AnswersAsKobHostDoes) {
    // An int16_t can hold 65535 only as -1, and both parsers must agree on that. Ten digits are
    // still taken, leading zeros included, and the '#' inside "C:\X#Y" starts no comment.
    const std::vector<std::string> scripts = {
        "menu 2 1\nmenu 0\n",
        "  menu\t-1  # leave\n\n# a remark\nopen 2\r\n",
        "menu -32768 65535\nopen 65535\n",
        "menu 0000000001\nopen -0000000002\n",
        "list\nlist C:\\A.TXT C:\\B.TXT\nlist C:\\X#Y\n",
        "open 1 # menu 5\n",
    };
    for (const std::string& text : scripts) {
        Script host;
        std::string err;
        ASSERT_TRUE(parse_script(text, "s", &host, &err)) << text << err;
        ASSERT_EQ(kobhost_parse(text), 0) << text;
        expect_same(host, kobhost_script(), text);
    }
}

// KOBHOST reads the script file into the table of names and parses it
// there: the names moved down never overwrite a byte still to be read, with
// one blank between words or many, at the file's end or before a comment.
TEST(KobhostScript, ParsesInTheTableOfNames) {
    const std::vector<std::string> scripts = {
        "list A B\nlist C\n",
        "list\tX1 Y22\r\nmenu 0\nlist Z333 # last\nlist Q",
        "list a  b   c\nlist " + std::string(200, 'n') + " m\n",
    };
    for (const std::string& text : scripts) {
        Script host;
        std::string err;
        ASSERT_TRUE(parse_script(text, "s", &host, &err)) << text << err;
        Answers = {};
        bytes_copy(Answers.Names, text.data(), text.size());
        const char* why = nullptr;
        ASSERT_EQ(script_parse(Answers.Names, static_cast<uint16_t>(text.size()), &why), 0) << text;
        expect_same(host, kobhost_script(), text);
    }
}

// Every line kob-host refuses KOBHOST refuses too, at the same line.
TEST(KobhostScript, RefusesWhereKobHostDoes) {
    struct Case {
        std::string Text;
        uint16_t Line;
    };
    const Case cases[] = {
        {.Text = "menu 1\nmenu 65536\n", .Line = 2},
        {.Text = "menu -32769\n", .Line = 1},
        {.Text = "open 99999999999\n", .Line = 1},
        {.Text = "open 4294967297\n", .Line = 1},  // past 32 bits: must not wrap to 1
        {.Text = "open 00000000001\n", .Line = 1},
        {.Text = "menu\n", .Line = 1},
        {.Text = "menu 1 2 3\n", .Line = 1},
        {.Text = "open\n", .Line = 1},
        {.Text = "open 1x\n", .Line = 1},
        {.Text = "open -\n", .Line = 1},
        {.Text = "\n\nshow 1\n", .Line = 3},
    };
    for (const Case& c : cases) {
        Script host;
        std::string err;
        EXPECT_FALSE(parse_script(c.Text, "s", &host, &err)) << c.Text;
        EXPECT_NE(err.find("s:" + std::to_string(c.Line) + ":"), std::string::npos) << c.Text << err;
        EXPECT_EQ(kobhost_parse(c.Text), c.Line) << c.Text;
    }
}

}  // namespace
