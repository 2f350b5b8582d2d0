/*
 * Checks that script text turns into queued answers and numbered reply faults, that a bad line is
 * refused with its file, line and reason, and that a person built on the result hands the answers
 * out in order. The parser tests look into the Script they had filled; the person tests move one
 * into a ScriptPerson, where menu, open and list each take the next answer of their queue, so the
 * order of the calls matters. The large file test runs load_script and parse_script over the same
 * bytes and takes the parser's result as the reference for reading in pieces.
 */
#include "kob-host/person/script.h"

#include <fstream>

#include "gtest/gtest.h"
#include "kob-host/records/quoted_word.h"
#include "testing/temp_folder.h"

namespace {

TEST(ParseScript, QueuesAnswersPerKind) {
    Script s;
    std::string err;
    // One text mixes the forms a line may take: a comment alone, a blank line, leading blanks, a
    // comment after an answer, and a line ending in CR LF. The CR must not become part of the
    // number before it, or 65535 would be refused.
    ASSERT_TRUE(parse_script("# a run\n\nmenu 2 3\n  open 1   # new file\nmenu -1\nlist A.C \xe8\xa1\xa8.C\n"
                             "list\nmenu 65535\r\nopen -32768\n",
                             "s.txt", &s, &err))
        << err;
    // The size is asserted, not just expected, because indexing a deque past its end is undefined.
    ASSERT_EQ(s.Menus.size(), 3u);
    EXPECT_EQ(s.Menus[0].Result, 2);
    EXPECT_EQ(s.Menus[0].Cursor, 3);
    EXPECT_EQ(s.Menus[1].Result, -1);
    EXPECT_FALSE(s.Menus[1].Cursor.has_value());
    EXPECT_EQ(s.Menus[2].Result, -1);  // 65535 is the same register value
    EXPECT_EQ(s.Opens, (std::deque<int16_t>{1, -32768}));
    ASSERT_EQ(s.Lists.size(), 2u);
    // The three UTF-8 bytes e8 a1 a8 become the two CP932 bytes 95 5c. The second is the code of a
    // backslash, so a name in CP932 can't be searched for '\' byte by byte.
    EXPECT_EQ(s.Lists[0].Names, (std::vector<std::string>{"A.C", "\x95\x5c.C"}));
    EXPECT_FALSE(s.Lists[0].Fault.Count.has_value());
    // A bare `list` queues an answer with no names, which is not the same as having no answer
    // left.
    EXPECT_TRUE(s.Lists[1].Names.empty());
    EXPECT_TRUE(s.Faults.empty());
}

TEST(ParseScript, NamesTheLineAndTheFault) {
    const struct {
        std::string text;
        std::string err;
    } cases[] = {
        {"menu 0\nclick 3\n", "s.txt:2: unknown line 'click'"},
        {"menu\n", "s.txt:1: expected 'menu RESULT [CURSOR]'"},
        {"menu 1 2 3\n", "s.txt:1: expected 'menu RESULT [CURSOR]'"},
        {"open\n", "s.txt:1: expected 'open RESULT'"},
        {"open 1 2\n", "s.txt:1: expected 'open RESULT'"},
        {"\n\nmenu 65536\n", "s.txt:3: '65536' is not a number from -32768 to 65535"},
        {"open -32769\n", "s.txt:1: '-32769' is not a number"},
        {"menu 0x10\n", "s.txt:1: '0x10' is not a number"},
        {"menu +1\n", "s.txt:1: '+1' is not a number"},
        {"menu -\n", "s.txt:1: '-' is not a number"},
        {"menu 1 two\n", "s.txt:1: 'two' is not a number"},
        {"list \xf0\x9f\x98\x80.C\n", "s.txt:1: the name"},
        {"list \xff\n", "s.txt:1: the name"},
        {"MENU 1\n", "s.txt:1: unknown line 'MENU'"},
        {"list --count\n", "s.txt:1: '--count' wants a number"},
        {"list --count -1 A\n", "s.txt:1: '-1' is not a count from 0 to 65535"},
        {"list --count 65536\n", "s.txt:1: '65536' is not a count"},
        {"hangup 0\n", "s.txt:1: '0' is not a call number"},
        {"hangup 3 4\n", "s.txt:1: expected 'hangup [CALL]'"},
        {"hangup\nreply-size 10 1\n", "s.txt:2: call 1 already has a fault"},
        {"reply-size\n", "s.txt:1: expected 'reply-size BYTES [CALL]'"},
        {"reply-size 65562 2\n", "s.txt:1: '65562' is not a size from 0 to 65561"},
        {"reply-version 1 x\n", "s.txt:1: 'x' is not a call number"},
        {"reply-version 65536\n", "s.txt:1: '65536' is not a version"},
        {"hangup 99999999999\n", "s.txt:1: '99999999999' is not a call number"},
        // Words too long, and how a message quotes a long word: by its start.
        {"menu 1\nlist " + std::string(kMaxScriptWordBytes + 1, 'A') + "\n",
         "s.txt:2: a word longer than 65536 bytes, '" + std::string(kQuotedPrefixBytes, 'A') +
             "...'"},
        {"# " + std::string(kMaxScriptWordBytes + 1, '#'),
         "s.txt:1: a word longer than 65536 bytes"},
        {"menu " + std::string(100, '1') + "\n",
         "s.txt:1: '" + std::string(kQuotedPrefixBytes, '1') + "...' is not a number"},
    };
    for (const auto& c : cases) {
        Script s;
        std::string err;
        EXPECT_FALSE(parse_script(c.text, "s.txt", &s, &err)) << c.text;
        // Only the start of the message is compared, so a case may leave out the wording after the
        // part it is about.
        EXPECT_EQ(err.substr(0, c.err.size()), c.err) << c.text;
    }
}

TEST(ParseScript, ReadsTheLinesOfAHostAtFault) {
    Script s;
    std::string err;
    ASSERT_TRUE(parse_script("list --count 5 A B\nlist --unterminated --count 0\nlist -- --count\n"
                             "hangup 9\nhangup\nreply-size 0 4\nreply-version 7 5\n",
                             "s", &s, &err))
        << err;
    ASSERT_EQ(s.Lists.size(), 3u);
    EXPECT_EQ(s.Lists[0].Names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(s.Lists[0].Fault.Count, 5);
    EXPECT_FALSE(s.Lists[0].Fault.Unterminated);
    EXPECT_TRUE(s.Lists[1].Names.empty());
    // A count of 0 is a value that was set, unlike the empty optional of a list without `--count`.
    EXPECT_EQ(s.Lists[1].Fault.Count, 0);
    EXPECT_TRUE(s.Lists[1].Fault.Unterminated);
    EXPECT_EQ(s.Lists[2].Names, (std::vector<std::string>{"--count"}));  // after "--", a name
    // The size has to be checked before the lookups below: operator[] on a map adds a default
    // entry for a missing key, which would change the count.
    ASSERT_EQ(s.Faults.size(), 4u);
    EXPECT_TRUE(s.Faults[9].Hangup);
    EXPECT_TRUE(s.Faults[1].Hangup);  // no call named: the first
    EXPECT_EQ(s.Faults[4].Bytes, 0u);
    EXPECT_EQ(s.Faults[5].Version, 7);
    ScriptPerson p(std::move(s));
    EXPECT_TRUE(p.reply_fault(9).Hangup);
    EXPECT_FALSE(p.reply_fault(2).Hangup);
    EXPECT_EQ(p.list(), (std::vector<std::string>{"A", "B"}));
    // The fault belongs to the latest list() call, so it is read before the next one replaces it.
    EXPECT_EQ(p.list_fault().Count, 5);
    // These two calls use up the second and third answers, so that the fourth finds the queue
    // empty.
    p.list();
    p.list();
    EXPECT_FALSE(p.list().has_value());
    EXPECT_FALSE(p.list_fault().Count.has_value());  // the drives' answer is not spoiled
}

TEST(ParseScript, TakesAWordAtTheLimit) {
    Script s;
    std::string err;
    EXPECT_TRUE(
        parse_script("# " + std::string(kMaxScriptWordBytes, 'A') + "\nmenu 0\n", "s", &s, &err))
        << err;
    // The menu line after the long comment is still read; one byte more in that word is refused in
    // the test of bad lines.
    EXPECT_EQ(s.Menus.size(), 1u);
}

TEST(LoadScript, NamesTheFileItCannotRead) {
    Script s;
    std::string err;
    EXPECT_FALSE(load_script("/nonexistent/s.txt", &s, &err));
    EXPECT_NE(err.find("/nonexistent/s.txt"), std::string::npos) << err;
}

TEST(LoadScript, ReadsAFileInPiecesAsTheParserReadsTheWholeText) {
    // Scripts far past one read (64 KiB), so that lines and words run across
    // the reads: the file gives what the whole text gives, the line at fault
    // named by the same number.
    std::string answers;
    while (answers.size() < 200 * 1024) answers += "menu 2 " + std::to_string(answers.size() % 97) + "\n";
    const std::string long_word(kMaxScriptWordBytes, 'A');
    // Whole lines up to 4 KiB short of the first read's end.
    const std::string lines = answers.substr(0, answers.find('\n', 60 * 1024) + 1);
    const struct {
        const char* what;
        std::string text;
        bool accepted;
    } cases[] = {
        {"answers", answers, true},
        {"the last line without its line feed", answers + "open 1", true},
        {"a fault past the first read", answers + "menu 1 two\nmenu 0\n", false},
        {"a word at the limit across a read", lines + "# " + long_word + "\nmenu 0\n", true},
        {"a word past the limit across a read", lines + "list " + long_word + "B\n", false},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        std::string path = folder.path() + "/s.txt";
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before load_script opens it. Opening it also empties what
        // the case before wrote.
        std::ofstream(path, std::ios::binary) << c.text;
        Script read, whole;
        std::string read_err, whole_err;
        // The parser is given the path as its file name, so both messages start alike and can be
        // compared whole.
        EXPECT_EQ(parse_script(c.text, path, &whole, &whole_err), c.accepted) << c.what;
        EXPECT_EQ(load_script(path, &read, &read_err), c.accepted) << c.what;
        EXPECT_EQ(read_err, whole_err) << c.what;
        // The queues are compared for refused scripts as well: the answers taken before the fault
        // must be the same either way.
        EXPECT_EQ(read.Menus.size(), whole.Menus.size()) << c.what;
        EXPECT_EQ(read.Opens, whole.Opens) << c.what;
        // This must stop the test on a mismatch, since back() on an empty deque is undefined and
        // only one of the two is checked below.
        ASSERT_EQ(read.Menus.empty(), whole.Menus.empty()) << c.what;
        if (!read.Menus.empty()) {
            // The cursors vary from line to line, so a tail that was lost or read twice is likely
            // to show here.
            EXPECT_EQ(read.Menus.back().Cursor, whole.Menus.back().Cursor) << c.what;
        }
    }
}

TEST(ScriptPerson, AnswersInOrderThenFallsBack) {
    Script s;
    std::string err;
    ASSERT_TRUE(parse_script("menu 2 5\nmenu 0\nopen 2\nlist X\n", "s", &s, &err));
    ScriptPerson p(std::move(s));
    // The cursor shown, 4, differs from the scripted 5, so each reply tells which of the two it
    // carries.
    MenuShown shown = {.Width = 1, .Entries = {}, .Cursor = 4, .HostVersion = 135};
    MenuReply first = p.menu(shown);
    MenuReply second = p.menu(shown);
    MenuReply third = p.menu(shown);
    EXPECT_EQ(first.Result, 2);
    EXPECT_EQ(first.Cursor, 5);
    EXPECT_EQ(second.Result, 0);
    EXPECT_EQ(second.Cursor, 4);  // the cursor it was given
    EXPECT_EQ(third.Result, -1);  // no answer left: the person leaves
    EXPECT_EQ(third.Cursor, 4);
    EXPECT_EQ(p.open("C:\\A.TXT", "", 0, 1), 2);
    // The one `open` answer is spent, so the fallback passed in, 1, comes back.
    EXPECT_EQ(p.open("C:\\A.TXT", "", 0, 1), 1);
    EXPECT_EQ(p.list(), (std::vector<std::string>{"X"}));
    EXPECT_FALSE(p.list().has_value());
}

// A notice names a list from KOB's definition file, which may hold anything:
// nothing of it may work the terminal that shows standard error.
TEST(ScriptPerson, NoticesGoToStandardErrorWithControlsEscaped) {
    ScriptPerson p{Script{}};
    ::testing::internal::CaptureStderr();
    p.notice("C:\\\xe8\xa1\xa8\\\x1b]0;x\x07\\\xc2\x80*.*: 2 names");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kob-host: C:\\\xe8\xa1\xa8\\\\x1b]0;x\\x07\\\\u0080*.*: 2 names\n");
}

}  // namespace
