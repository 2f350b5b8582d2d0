/*
 * Tests the way from the VISUAL and EDITOR values to a running editor. The first tests compare the
 * results of the separate steps (choosing, read-only flags, argument list, absolute paths) with
 * tables. The EditorStartTest cases then set VISUAL for the whole test process, call
 * open_in_editor, and judge it by its return code, its message and the arguments the script
 * recorded. The last test holds an argument list against a byte limit.
 */
#include "kob-host/terminal/editor_command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "kob-host/run/stop_signal.h"
#include "testing/temp_folder.h"

namespace {

using Argv = std::vector<std::string>;

// An empty variable counts as unset, so an empty VISUAL falls through to nano and two empty ones
// end at vi.
TEST(EditorCommandTest, ChoosesVisualThenEditorThenVi) {
    const struct {
        const char* Visual;
        const char* Editor;
        const char* Want;
    } cases[] = {
        {"nvim", "nano", "nvim"}, {nullptr, "nano", "nano"}, {"", "nano", "nano"},
        {nullptr, nullptr, "vi"}, {"", "", "vi"},            {"code --wait", nullptr, "code --wait"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editor_choose(c.Visual, c.Editor), c.Want)
            << (c.Visual ? c.Visual : "(unset)") << " / " << (c.Editor ? c.Editor : "(unset)");
    }
}

// The program is the last path component of the first word, matched whole. So "/usr/bin/nvim" gets
// nvim's flag, while "vimx" and "/opt/vim/bin/ed" get none.
TEST(EditorCommandTest, ReadOnlyArgumentsByProgramName) {
    const Argv none;
    // Taken from the function itself, so the emacs rows check only that the text follows --eval in
    // After; the check below the loop pins down what it must contain.
    const Argv emacs_after = {"--eval", editor_read_only_args("emacs").After.at(1)};
    const struct {
        const char* Value;
        Argv Before;
        Argv After;
    } cases[] = {
        {"vi", {"-R"}, none},
        {"vim", {"-R"}, none},
        {"/usr/bin/nvim", {"-R"}, none},
        {"view", {"-R"}, none},
        {"nano", {"-v"}, none},
        {"vim -u NONE", {"-R"}, none},
        {"  nano -l", {"-v"}, none},
        {"micro", {"-readonly", "true"}, none},
        {"/usr/local/bin/micro -syntax off", {"-readonly", "true"}, none},
        {"emacs", none, emacs_after},
        {"emacs -nw", none, emacs_after},
        {"code --wait", none, none},
        {"vimx", none, none},
        {"emacsclient", none, none},
        {"/opt/vim/bin/ed", none, none},
    };
    for (const auto& c : cases) {
        EditorReadOnly got = editor_read_only_args(c.Value);
        EXPECT_EQ(got.Before, c.Before) << c.Value;
        EXPECT_EQ(got.After, c.After) << c.Value;
    }
    EXPECT_NE(emacs_after[1].find("read-only-mode 1"), std::string::npos) << emacs_after[1];
}

// A value with shell characters becomes the script of sh -c, with "$@" added. The argument after
// the script is $0, here the value again, so flags and paths start at $1 and are never parsed.
// Read-only flags need every file to be read-only: {ro, rw} gives plain vim, or the writable file
// could not be edited.
TEST(EditorCommandTest, ArgvIsExecvpOrShWithPathsAsArguments) {
    const OpenedFile rw = {.Path = "/w/a.txt", .ReadOnly = false};
    const OpenedFile ro = {.Path = "/w/b.txt", .ReadOnly = true};
    const OpenedFile ro2 = {.Path = "/w/c.txt", .ReadOnly = true};
    const OpenedFile nasty = {.Path = "/w/it's a $(touch x);`y` *.txt", .ReadOnly = false};
    const struct {
        const char* Name;
        std::string Value;
        std::vector<OpenedFile> Files;
        Argv Want;
    } cases[] = {
        {"plain program", "vim", {rw}, {"vim", "/w/a.txt"}},
        {"all read-only", "vim", {ro, ro2}, {"vim", "-R", "/w/b.txt", "/w/c.txt"}},
        {"nano read-only", "nano", {ro}, {"nano", "-v", "/w/b.txt"}},
        {"some read-only: editable", "vim", {ro, rw}, {"vim", "/w/b.txt", "/w/a.txt"}},
        {"micro read-only", "micro", {ro}, {"micro", "-readonly", "true", "/w/b.txt"}},
        {"emacs: after the files", "emacs", {ro, ro2},
         {"emacs", "/w/b.txt", "/w/c.txt", "--eval", editor_read_only_args("emacs").After[1]}},
        {"emacs, some read-only: editable", "emacs", {ro, rw}, {"emacs", "/w/b.txt", "/w/a.txt"}},
        {"no flag known", "code", {ro}, {"code", "/w/b.txt"}},
        {"with arguments", "code --wait", {rw},
         {"sh", "-c", "code --wait \"$@\"", "code --wait", "/w/a.txt"}},
        {"shell value, read-only", "vim -u NONE", {ro},
         {"sh", "-c", "vim -u NONE \"$@\"", "vim -u NONE", "-R", "/w/b.txt"}},
        {"a path is never parsed", "vi", {nasty}, {"vi", nasty.Path}},
        {"nor under a shell", "vi -n", {nasty}, {"sh", "-c", "vi -n \"$@\"", "vi -n", nasty.Path}},
    };
    for (const auto& c : cases) EXPECT_EQ(editor_argv(c.Value, c.Files), c.Want) << c.Name;
}

// One space, tab, quote or expansion character is enough to need the shell; slashes, dots, dashes
// and plus signs are not.
TEST(EditorCommandTest, ShellCharactersAsGitSeesThem) {
    for (const char* plain : {"vi", "/usr/bin/vim", "my-editor_2.0", "+x"}) {
        EXPECT_FALSE(editor_needs_shell(plain)) << plain;
    }
    for (const char* shell : {"vim -R", "ed\t", "a|b", "a;b", "$EDITOR", "~/bin/ed", "a'b",
                              "a\"b", "a\\b", "E=1 ed", "ed*", "(ed)"}) {
        EXPECT_TRUE(editor_needs_shell(shell)) << shell;
    }
}

TEST(EditorCommandTest, PathsAreMadeAbsolute) {
    EXPECT_EQ(editor_absolute_path("doc/a.txt", "/home/u"), "/home/u/doc/a.txt");
    EXPECT_EQ(editor_absolute_path("a.txt", "/"), "/a.txt");
    EXPECT_EQ(editor_absolute_path("/etc/x", "/home/u"), "/etc/x");
}

// Starts a real program as the editor: a script that writes its arguments,
// one a line, to a file.
class EditorStartTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        script_ = dir_ + "/record-args";
        // The stream is a temporary, flushed and closed at the end of the statement, so the script
        // is complete before it runs. Exit code 3 shows later that the script itself ran.
        std::ofstream(script_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                               << dir_ << "/args\nexit 3\n";
        chmod(script_.c_str(), 0755);
        // Copied, because a later setenv may invalidate getenv's pointer. had_visual_ keeps an
        // unset variable apart from an empty one for TearDown.
        saved_visual_ = getenv("VISUAL") ? getenv("VISUAL") : "";
        had_visual_ = getenv("VISUAL") != nullptr;
    }
    void TearDown() override {
        if (had_visual_) {
            setenv("VISUAL", saved_visual_.c_str(), 1);
        } else {
            unsetenv("VISUAL");
        }
    }
    // Gives an empty string when the script never ran, as the file is then missing.
    std::string recorded() {
        std::ifstream in(dir_ + "/args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Must stay above dir_: members are initialized in declaration order, and dir_ calls
    // temp_.path().
    TempFolder temp_{"kob-editor"};
    std::string dir_ = temp_.path();
    std::string script_, saved_visual_;
    bool had_visual_ = false;
};

TEST_F(EditorStartTest, PassesPathsIntactAndReturnsTheEditorsStatus) {
    // The extra argument puts a space in VISUAL, which leads to the sh -c form. The shell then
    // parses the script's own path too, so the temporary folder's path must hold no shell
    // characters.
    setenv("VISUAL", (script_ + " --first").c_str(), 1);
    std::string nasty = dir_ + "/it's $(touch pwned) *.txt";
    std::string err;
    EXPECT_EQ(open_in_editor({{.Path = nasty, .ReadOnly = false}}, &err), 3) << err;
    EXPECT_EQ(recorded(), "--first\n" + nasty + "\n");
    EXPECT_NE(access((dir_ + "/pwned").c_str(), F_OK), 0) << "a path reached a shell";
}

TEST_F(EditorStartTest, RelativePathsReachTheEditorAbsolute) {
    // The script's name is no known editor's, so ReadOnly adds no flag and the first recorded
    // character is the path's.
    setenv("VISUAL", script_.c_str(), 1);
    std::string err;
    ASSERT_EQ(open_in_editor({{.Path = "x.txt", .ReadOnly = true}}, &err), 3) << err;
    std::string out = recorded();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], '/') << out;
    EXPECT_NE(out.find("/x.txt\n"), std::string::npos) << out;
}

TEST_F(EditorStartTest, AnEditorThatCannotStartGivesTheShellsCode) {
    std::string not_runnable = dir_ + "/not-runnable";
    // Without any execute bit exec refuses the file even for root, so the case holds for every
    // user.
    std::ofstream(not_runnable) << "#!/bin/sh\n";
    chmod(not_runnable.c_str(), 0644);
    const struct {
        std::string Value;
        int Code;
    } cases[] = {
        {dir_ + "/no-such-editor", kEditorNotFound},
        {"kob-no-such-editor-anywhere", kEditorNotFound},
        {not_runnable, kEditorNotRunnable},
        {dir_, kEditorNotRunnable},  // a folder
    };
    for (const auto& c : cases) {
        setenv("VISUAL", c.Value.c_str(), 1);
        std::string err;
        EXPECT_EQ(open_in_editor({{.Path = "/x", .ReadOnly = false}}, &err), c.Code) << c.Value;
        EXPECT_NE(err.find("cannot start the editor '" + c.Value + "'"), std::string::npos) << err;
    }
}

// In the third body $$ is the script's own process id, so it ends itself by a signal, which must
// give kSignalExitBase + SIGTERM.
TEST_F(EditorStartTest, AFailingEditorGivesItsOwnCodeAndSaysSo) {
    const struct {
        const char* Body;
        int Code;
        const char* Says;
    } cases[] = {
        {"exit 0", 0, ""},
        {"exit 4", 4, "ended with exit code 4"},
        {"kill -TERM $$", kSignalExitBase + SIGTERM, "was ended by signal 15"},
    };
    for (const auto& c : cases) {
        // Rewriting truncates the file but keeps the 0755 mode from SetUp.
        std::ofstream(script_) << "#!/bin/sh\n" << c.Body << "\n";
        setenv("VISUAL", script_.c_str(), 1);
        std::string err;
        EXPECT_EQ(open_in_editor({{.Path = "/x", .ReadOnly = false}}, &err), c.Code) << c.Body;
        // For exit 0 the sought text is empty, which any string contains; there the next check
        // does the work, as err must not name the script.
        EXPECT_NE(err.find(c.Says), std::string::npos) << c.Body << ": " << err;
        EXPECT_EQ(err.find(script_) != std::string::npos, c.Code != 0) << c.Body << ": " << err;
    }
}

TEST_F(EditorStartTest, NoFilesStartsNothing) {
    // Trying this editor would give a nonzero code and a message, so 0 with an empty err shows
    // that no start was tried.
    setenv("VISUAL", (dir_ + "/no-such-editor").c_str(), 1);
    std::string err;
    EXPECT_EQ(open_in_editor({}, &err), 0);
    EXPECT_EQ(err, "");
}

TEST(EditorArgvFits, StopsBeforeTheSystemsLimitAndSaysHowManyFiles) {
    std::vector<OpenedFile> files;
    // Each path has at least 1 + 3234 + 2 + 1 = 3238 bytes, so the total must pass 2978 * 3234 =
    // 9630852.
    for (int i = 0; i < 2978; ++i) files.push_back(OpenedFile{"/" + std::string(3234, 'd') + "/f" + std::to_string(i), false});
    std::vector<std::string> argv = editor_argv("vim", files);
    char env_one[] = "HOME=/root";
    char* env[] = {env_one, nullptr};
    size_t bytes = exec_bytes(argv, env);
    EXPECT_GT(bytes, 2978u * 3234u);
    std::string err;
    // The limit is inclusive: exactly bytes fits, one less does not. The file count is passed
    // apart from argv, which has 2979 entries with the program's name.
    EXPECT_TRUE(editor_argv_fits(argv, env, files.size(), bytes, &err));
    EXPECT_FALSE(editor_argv_fits(argv, env, files.size(), bytes - 1, &err));
    EXPECT_EQ(err, "2978 files are too many for one editor command line (" + std::to_string(bytes) +
                       " bytes with the environment; the system takes " + std::to_string(bytes - 1) +
                       "): choose fewer at a time, or use --print");
    // A few files fit the usual limit of 2 MB.
    argv = editor_argv("vim", std::vector<OpenedFile>(3, OpenedFile{"/home/a/memo.txt", false}));
    EXPECT_TRUE(editor_argv_fits(argv, env, 3, 2 * 1024 * 1024, &err));
}

}  // namespace
