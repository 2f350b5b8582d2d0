#include "kob-host/options.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "gtest/gtest.h"
#include "testing/temp_folder.h"

namespace {

bool parse(std::vector<std::string> words, Options* out, std::string* err) {
    words.insert(words.begin(), "kob-host");
    std::vector<char*> argv;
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
    EXPECT_EQ(o.HostVersion, 130);
    EXPECT_TRUE(o.Absent);
    EXPECT_EQ(o.Drives.Mappings, (std::vector<std::string>{"C=/tmp", "d=/"}));
    EXPECT_EQ(o.Drives.Current, 'D');
    EXPECT_EQ(o.Drives.Count, 26);
    EXPECT_EQ(o.Program, (std::vector<std::string>{"prog", "--absent", "x"}));

    Options named;
    ASSERT_TRUE(parse({"--argv0", "/x/work.exe"}, &named, &err)) << err;
    EXPECT_EQ(named.ArgumentZero, "/x/work.exe");
    Options defined;
    ASSERT_TRUE(parse({"--definition=~/kob.def"}, &defined, &err)) << err;
    EXPECT_EQ(defined.DefinitionPath, "~/kob.def");

    Options d;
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
        {{"--print", "--print0"}, true, true},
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
}

TEST(Usage, NamesTheKeysTheDefinitionFileAndTheExitCodes) {
    std::string usage = usage_text();
    for (const char* said : {"--print0", "kob.def", "Esc, q", "Space, Tab", "? or F1", "Left Right, h l",
                             "  130 ", "  127, 126 ", "  N ", "125 for a bad option", "128+N",
                             "  1        the choice opened nothing", "and move down", "Esc drops a filter first",
                             "a leading ~/ is $HOME"}) {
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
        EXPECT_EQ(err.substr(0, strlen(c.err)), c.err) << c.words[0];
    }
}

class DriveMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mkdir((root_ + "/a").c_str(), 0755);
        mkdir((root_ + "/a/b").c_str(), 0755);
    }

    bool map(std::vector<std::string> words, DriveMap* out, std::string* err, const std::string& cwd) {
        Options o;
        if (!parse(words, &o, err)) return false;
        return make_drive_map(o.Drives, cwd, out, err);
    }

    TempFolder temp_{"kob_map"};
    std::string root_ = temp_.path();
};

TEST_F(DriveMapTest, DefaultsFollowTheMappedFolders) {
    DriveMap m;
    std::string err;
    ASSERT_TRUE(map({}, &m, &err, root_));
    EXPECT_EQ(m.Folders[2], "/");
    EXPECT_EQ(m.Current, 2);
    EXPECT_EQ(m.Count, 3);

    const std::string a = "--drive=D=" + root_ + "/a", b = "--drive=F=" + root_ + "/a/b";
    const std::string e = "--drive=E=" + root_ + "/a", r = "--drive=C=" + root_;
    const struct {
        std::vector<std::string> words;
        std::string cwd;
        uint8_t current;
        uint16_t count;
    } cases[] = {
        {{a, b}, root_ + "/a/b/c", 5, 6},  // the deepest folder holding the working folder
        {{a, e}, root_ + "/a", 3, 5},      // a tie goes to the lowest letter
        {{a, b}, "/elsewhere", 3, 6},      // else the lowest mapped
        {{r, a}, root_ + "/ab", 2, 4},     // "a" does not hold "ab"
        {{a, b, "--current", "b", "--drives", "3"}, root_, 1, 3},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(map(c.words, &m, &err, c.cwd)) << err;
        EXPECT_EQ(m.Current, c.current) << c.cwd;
        EXPECT_EQ(m.Count, c.count) << c.cwd;
    }
}

TEST_F(DriveMapTest, ALeadingTildeIsTheHomeFolder) {
    const char* saved = getenv("HOME");
    std::string saved_home = saved != nullptr ? saved : "";
    setenv("HOME", root_.c_str(), 1);
    mkdir((root_ + "/a/~").c_str(), 0755);  // a ~ past the start is a name
    DriveMap m;
    std::string err;
    ASSERT_TRUE(map({"--drive", "C=~", "--drive=D=~/a/b", "--drive", "E=" + root_ + "/a/~"}, &m, &err, "/"))
        << err;
    EXPECT_EQ(m.Folders[2], std::filesystem::canonical(root_).string());
    EXPECT_EQ(m.Folders[3], std::filesystem::canonical(root_ + "/a/b").string());
    EXPECT_EQ(m.Folders[4], std::filesystem::canonical(root_ + "/a/~").string());
    mkdir((root_ + "/~x").c_str(), 0755);
    EXPECT_FALSE(map({"--drive", "C=~x"}, &m, &err, root_));  // ~user is not the home folder
    EXPECT_NE(err.find("~x is not a folder"), std::string::npos) << err;
    unsetenv("HOME");
    EXPECT_FALSE(map({"--drive", "C=~/a"}, &m, &err, root_));
    EXPECT_NE(err.find("HOME is not set"), std::string::npos) << err;
    if (saved != nullptr) setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(DriveMapTest, RefusesWhatCannotBeMapped) {
    const struct {
        std::vector<std::string> words;
        const char* err;
    } cases[] = {
        {{"--drive", "C=" + root_ + "/none"}, "is not a folder"},
        {{"--drive", "C=" + root_, "--drive", "c=/"}, "mapped twice"},
        {{"--drive", "C=" + root_, "--drives", "2"}, "--current C: past the 2 drives"},
        {{"--drive", "C=" + root_, "--current", "D"}, "--current D: past the last mapped drive, C:"},
    };
    for (const auto& c : cases) {
        DriveMap m;
        std::string err;
        EXPECT_FALSE(map(c.words, &m, &err, root_)) << c.err;
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
}

}  // namespace
