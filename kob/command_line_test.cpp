/*
 * Checks how kob's words become a CommandLine, how that becomes kob-host's argument list, and what
 * the default path, the starter file and the usage text hold. Parsing goes through parse(), which
 * stands in for main's argc and argv. The tests are mostly tables of cases, and a failure prints
 * the case's input. The functions under test take their input as arguments, so no case touches the
 * environment or starts a program.
 */
#include "kob/command_line.h"
#include "kob/start_drive.h"

#include "gtest/gtest.h"
#include "kob-host/options.h"
#include "kob_texts.h"

namespace {

// Takes the words by value because it changes them. Argument zero goes in first: an insertion
// after the pointers were collected could move the strings and leave argv dangling. The vector has
// no null pointer at its end, so parsing has to go by argc.
bool parse(std::vector<std::string> words, CommandLine* out, std::string* err) {
    words.insert(words.begin(), "kob");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    return parse_command_line(static_cast<int>(argv.size()), argv.data(), out, err);
}

// --def is taken out wherever it stands, and the words around it keep their order and spelling:
// "--transcript=t" is not split in two. The word after --def is its value even when it starts with
// dashes, so "--x.def" is a file name here.
TEST(ParseCommandLine, TakesTheDefinitionFileAndPassesTheHostOptionsOn) {
    const struct {
        std::vector<std::string> words;
        std::optional<std::string> definition;
        std::vector<std::string> host_options;
    } cases[] = {
        {{}, std::nullopt, {}},
        {{"--def", "my.def"}, "my.def", {}},
        {{"--print", "--def=/a b/k.def", "--drive", "D=/tmp"}, "/a b/k.def", {"--print", "--drive", "D=/tmp"}},
        {{"--script", "s", "--transcript=t", "--def", "--x.def"}, "--x.def", {"--script", "s", "--transcript=t"}},
        {{"--no-preview", "--def", "k.def", "--preview"}, "k.def", {"--no-preview", "--preview"}},
    };
    for (const auto& c : cases) {
        CommandLine line;
        std::string err;
        ASSERT_TRUE(parse(c.words, &line, &err)) << err;
        EXPECT_EQ(line.Definition, c.definition) << testing::PrintToString(c.words);
        EXPECT_EQ(line.HostOptions, c.host_options) << testing::PrintToString(c.words);
    }
    CommandLine help;
    std::string err;
    ASSERT_TRUE(parse({"--help"}, &help, &err));
    EXPECT_TRUE(help.Help);
}

TEST(ParseCommandLine, NamesTheWordAtFault) {
    const struct {
        std::vector<std::string> words;
        const char* err;
    } cases[] = {
        {{"--def"}, "option '--def' requires an argument"},
        {{"--def="}, "option '--def' requires a file name"},
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--drives", "0"}, "--drives: '0' is not a number from 1 to 255"},
        {{"kob.exe"}, "'kob.exe' is not an option (kob runs KOB itself)"},
        {{"--", "--print"}, "'--print' is not an option"},
        {{"--definition", "x.def"}, "kob chooses the definition file and argument zero itself"},
        {{"--argv0", "x.exe"}, "kob chooses the definition file and argument zero itself"},
        {{"--print", "--print0"}, "--print0: give --print or --print0, not both"},
    };
    for (const auto& c : cases) {
        CommandLine line;
        std::string err;
        EXPECT_FALSE(parse(c.words, &line, &err)) << c.words[0];
        // Compares only as many characters as the case gives, so a message may go on after the
        // expected text. A shorter message still fails.
        EXPECT_EQ(err.substr(0, strlen(c.err)), c.err) << c.words[0];
    }
}

// Only an absolute XDG_CONFIG_HOME counts. An empty or relative one gives the same path as an
// unset one, the home folder's .config.
TEST(DefaultDefinitionPath, FollowsXdgConfigHomeElseTheHomeFolder) {
    const struct {
        const char* xdg;
        const char* home;
        const char* path;
    } cases[] = {
        {"/x/config", "/home/a", "/x/config/kob/kob.def"},
        {nullptr, "/home/a", "/home/a/.config/kob/kob.def"},
        {"", "/home/a", "/home/a/.config/kob/kob.def"},
        {"relative/config", "/home/a", "/home/a/.config/kob/kob.def"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(default_definition_path(c.xdg, c.home), c.path) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(StarterDefinition, IsCommentedAndOpensItselfWhereItsPathCanBeAnEntry) {
    std::string starter = starter_definition("/home/a/.config/kob/kob.def");
    EXPECT_TRUE(starter.ends_with("\nC:\\home\\a\\.config\\kob\\kob.def ;this file: edit it to make the menu your own\n"))
        << starter;
    size_t entries = 0;
    // Steps from line start to line start. The text has to end in a newline: at then becomes
    // size() and the loop stops, while a find() without a match would give npos + 1, which is 0,
    // and start again. An empty line fails the check below, as it starts with neither character.
    for (size_t at = 0; at < starter.size(); at = starter.find('\n', at) + 1) {
        EXPECT_TRUE(starter[at] == ';' || starter[at] == 'C') << starter.substr(at);
        entries += starter[at] == 'C';
    }
    EXPECT_EQ(entries, 1u);
    const std::string too_long = "/" + std::string(77, 'x');  // with "C:", one past the longest entry path
    // Each path breaks one rule for entries: a blank, a ';', a character outside ASCII, and a
    // length of 78 bytes. The starter is still written, only without the entry line.
    for (const std::string& path : {std::string("/home/a b/kob.def"), std::string("/home/a;b/kob.def"),
                                    std::string("/home/\xC3\xA9/kob.def"), too_long}) {
        EXPECT_EQ(starter_definition(path).find("\nC:"), std::string::npos) << path;
    }
    // Without its first character the path has 77 bytes, the most that still gets an entry.
    EXPECT_NE(starter_definition(too_long.substr(1)).find("\nC:"), std::string::npos);
}

TEST(StarterDefinition, NamesTheMergedMenuInALineThatSelectsItOnceUncommented) {
    std::string starter = starter_definition("/home/a/kob.def");
    // The newlines on both sides make this match a whole line, not a mention of the directive
    // within a longer comment.
    size_t at = starter.find("\n;@DispMode Merge\n");
    ASSERT_NE(at, std::string::npos) << starter;
    std::string uncommented = starter;
    // at is the newline before the line, so at + 1 is its ';'. Erasing that one character is the
    // edit a person would make.
    uncommented.erase(at + 1, 1);
    for (const auto& [text, merged] : {std::pair{starter, false}, std::pair{uncommented, true}}) {
        EntryDrives entries;
        entries.take(text);
        entries.finish();
        EXPECT_EQ(entries.merged(), merged) << text;
    }
}

// The definition path arrives with its '~' as given, since no shell reads these arguments. The
// added drive C comes before the person's own options, and "--" parts those from the program.
TEST(HostCommand, RunsTheProgramOnTheDefinitionWithTheOptionsAsGiven) {
    EXPECT_EQ(host_command("/usr/bin/kob-host", "~/k.def", {"--print", "--drive", "D=/x"}, "/usr/libexec/kob/kob.exe"),
              (std::vector<std::string>{"/usr/bin/kob-host", "--definition", "~/k.def", "--drive", "C=/", "--print",
                                        "--drive", "D=/x", "--", "/usr/libexec/kob/kob.exe"}));
}

// A mapping of drive C counts in both spellings, "--drive C=/x" and "--drive=c=/y", and in either
// letter case.
TEST(HostCommand, KeepsDriveCAtTheRootUnlessTheOptionsMapIt) {
    const struct {
        std::vector<std::string> options;
        bool root_added;
    } cases[] = {
        {{}, true},
        {{"--drive", "D=/x"}, true},
        {{"--drive=D=/x", "--drive", "E=/y"}, true},
        {{"--drive", "C=/x"}, false},
        {{"--drive", "D=/x", "--drive=c=/y"}, false},
        {{"--script", "C=/x"}, true},  // a value of another option maps nothing
    };
    for (const auto& c : cases) {
        std::vector<std::string> command = host_command("kob-host", "k.def", c.options, "kob.exe");
        std::vector<std::string> expected = {"kob-host", "--definition", "k.def"};
        if (c.root_added) expected.insert(expected.end(), {"--drive", "C=/"});
        expected.insert(expected.end(), c.options.begin(), c.options.end());
        expected.insert(expected.end(), {"--", "kob.exe"});
        EXPECT_EQ(command, expected) << testing::PrintToString(c.options);
    }
}

TEST(CommandUsage, NamesKobsOwnOptionsAndEveryExit) {
    std::string usage = command_usage_text();
    // The blanks around the exit numbers matter: "  0 " cannot match inside "  130 ", where the 0
    // follows a digit.
    for (const char* text : {"--def FILE", "--help", "--version", "--no-preview", "  0 ", "  1 ", "  130 ", "  125 "}) {
        EXPECT_NE(usage.find(text), std::string::npos) << text;
    }
    CommandLine line;
    std::string err;
    ASSERT_TRUE(parse({"--version"}, &line, &err)) << err;
    EXPECT_TRUE(line.Version);
    // --version is kob's own option, so it must not reach kob-host's list.
    EXPECT_TRUE(line.HostOptions.empty());
    EXPECT_EQ(version_line("kob"), std::string("kob (KOB) ") + kTextVersion);
}

}  // namespace
