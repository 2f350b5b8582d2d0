/*
 * Checks how kob-host's command line becomes an Options, and what its usage text says. The option
 * tests go through one helper, which supplies argument zero and lends the words to parse_options
 * as a C argument array. Tables of cases drive most of them, with a fresh Options for each row so
 * that no setting carries over to the next. Successful parses are judged by the fields they leave,
 * refused ones by the message in err.
 */
#include "kob-host/options.h"

#include <string.h>

#include "gtest/gtest.h"

namespace {

// Takes words by value because it adds argument zero and hands out writable pointers into the
// strings. They die on return, so whatever out keeps must be a copy. The array has no closing null
// pointer: argc alone bounds it.
bool parse(std::vector<std::string> words, Options* out, std::string* err) {
    words.insert(words.begin(), "kob-host");
    std::vector<char*> argv;
    // The loop must bind by reference, since pointers into a copy would dangle, and must follow
    // the insert, which may move the strings.
    for (std::string& w : words) argv.push_back(w.data());
    return parse_options(static_cast<int>(argv.size()), argv.data(), out, err);
}

TEST(ParseOptions, TakesValuesBothWaysAndStopsAtTheProgram) {
    Options o;
    std::string err;
    ASSERT_TRUE(parse({"--script", "s.txt", "--transcript=t.jsonl", "--host-version", "1.30", "--absent",
                       "--drive", "C=/tmp", "--drive=d=/", "--current", "d", "--drives=26", "prog", "--absent", "x"},
                      &o, &err))
        << err;
    EXPECT_EQ(o.ScriptPath, "s.txt");
    EXPECT_EQ(o.TranscriptPath, "t.jsonl");
    // The version is held as major * 100 + minor: "1.30" gives 1 * 100 + 30 = 130.
    EXPECT_EQ(o.HostVersion, 130);
    EXPECT_TRUE(o.Absent);
    // Mappings stay as typed and in order, the small d included, while --current is raised to a
    // capital.
    EXPECT_EQ(o.Drives.Mappings, (std::vector<std::string>{"C=/tmp", "d=/"}));
    EXPECT_EQ(o.Drives.Current, 'D');
    EXPECT_EQ(o.Drives.Count, 26);
    // The first word that is no option starts the program, so the second --absent is the program's
    // own argument.
    EXPECT_EQ(o.Program, (std::vector<std::string>{"prog", "--absent", "x"}));

    Options named;
    ASSERT_TRUE(parse({"--argv0", "/x/work.exe"}, &named, &err)) << err;
    EXPECT_EQ(named.ArgumentZero, "/x/work.exe");
    Options defined;
    ASSERT_TRUE(parse({"--definition=~/kob.def"}, &defined, &err)) << err;
    EXPECT_EQ(defined.DefinitionPath, "~/kob.def");

    Options d;
    // The "--" ends the options and is dropped, which lets a program's name begin with dashes.
    ASSERT_TRUE(parse({"--", "--prog"}, &d, &err));
    EXPECT_EQ(d.HostVersion, 135);
    EXPECT_FALSE(d.ScriptPath.has_value());
    EXPECT_EQ(d.Program, (std::vector<std::string>{"--prog"}));
}

TEST(ParseOptions, PrintFormsAndTheirOrder) {
    const struct {
        std::vector<std::string> Words;
        bool Print;
        bool Nul;
    } cases[] = {
        {{}, false, false},
        {{"--print"}, true, false},
        {{"--print0"}, true, true},
        {{"--print", "--print"}, true, false},
        {{"--print0", "--print0"}, true, true},
    };
    for (const auto& c : cases) {
        Options o;
        std::string err;
        ASSERT_TRUE(parse(c.Words, &o, &err)) << err;
        EXPECT_EQ(o.Print, c.Print) << c.Words.size();
        EXPECT_EQ(o.PrintNul, c.Nul) << c.Words.size();
    }
    Options o;
    std::string err;
    EXPECT_FALSE(parse({"--print0=yes"}, &o, &err));
    // The first pair spells out its type so that the list's element type can be deduced; the
    // second converts to it.
    for (std::vector<std::string> both : {std::vector<std::string>{"--print", "--print0"}, {"--print0", "--print"}}) {
        Options fresh;
        EXPECT_FALSE(parse(both, &fresh, &err)) << both[0];
        // The message blames whichever option came second: --print then --print0 starts with
        // "--print0: ".
        EXPECT_EQ(err, both[1] + ": give --print or --print0, not both");
    }
}

TEST(ParseOptions, PreviewChoiceTheLastOneStands) {
    const struct {
        std::vector<std::string> Words;
        // An empty optional keeps "not asked" apart from an explicit false.
        std::optional<bool> Preview;
    } cases[] = {
        {{}, std::nullopt},
        {{"--preview"}, true},
        {{"--no-preview"}, false},
        {{"--preview", "--no-preview"}, false},
        {{"--no-preview", "--print", "--preview"}, true},
    };
    for (const auto& c : cases) {
        Options o;
        std::string err;
        ASSERT_TRUE(parse(c.Words, &o, &err)) << err;
        EXPECT_EQ(o.Preview, c.Preview) << c.Words.size();
    }
    Options o;
    std::string err;
    EXPECT_FALSE(parse({"--no-preview=yes"}, &o, &err));
    EXPECT_EQ(err, "option '--no-preview' doesn't allow an argument");
}

TEST(Usage, NamesTheKeysTheDefinitionFileAndTheExitCodes) {
    std::string usage = usage_text();
    for (const char* said : {"--print0", "kob.def", "Esc, q", "Space, Tab", "? or F1", "Left Right, h l",
                             "  130 ", "  127, 126 ", "  N ", "125 for a bad option", "128+N",
                             "  1        the choice opened nothing", "and move down", "Esc drops a filter first",
                             "a leading ~/ is $HOME", "--no-preview", "  p   "}) {
        // A plain substring search: spaces within a phrase count, the order of phrases does not.
        EXPECT_NE(usage.find(said), std::string::npos) << said;
    }
}

TEST(ParseOptions, NamesTheBadOption) {
    const struct {
        std::vector<std::string> words;
        const char* err;
    } cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"-x"}, "unrecognized option '-x'"},
        {{"--script"}, "option '--script' requires an argument"},
        {{"--absent=yes"}, "option '--absent' doesn't allow an argument"},
        {{"--host-version", "135"}, "--host-version: '135' is not a version"},
        {{"--host-version", "1.5"}, "--host-version: '1.5' is not a version"},
        {{"--host-version", "256.00"}, "--host-version: '256.00' is not a version"},
        {{"--drive", "C:/tmp"}, "--drive: 'C:/tmp' is not L=DIR"},
        {{"--drive", "1=/tmp"}, "--drive: '1=/tmp' is not L=DIR"},
        {{"--current", "CD"}, "--current: 'CD' is not a drive letter"},
        {{"--drives", "0"}, "--drives: '0' is not a number from 1 to 255"},
        {{"--drives", "256"}, "--drives: '256' is not a number from 1 to 255"},
        {{"--argv0", "x.exe", "--definition", "k.def"}, "--argv0 and --definition both choose argument zero"},
    };
    for (const auto& c : cases) {
        Options o;
        std::string err;
        EXPECT_FALSE(parse(c.words, &o, &err)) << c.words[0];
        // Only the start of the message is compared, so parse_options may add more after it; a
        // shorter message still fails.
        EXPECT_EQ(err.substr(0, strlen(c.err)), c.err) << c.words[0];
    }
}

}  // namespace
