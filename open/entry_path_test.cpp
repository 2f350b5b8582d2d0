#include "open/entry_path.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(HasWildcard, FindsAStarOrAQuestionMark) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"C:\\*.TXT", 1}, {"C:\\A?.TXT", 1}, {"*", 1},    {"?", 1},
        {"C:\\A.TXT", 0}, {"", 0},           {"C:\\", 0}, {"\x95\x5c", 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(expected, has_wildcard(text.c_str())) << text;
}

TEST(EndsWithBackslash, TakesOnlyABackslashOfItsOwn) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"C:\\SRC\\", true},     {"\\", true},  {"C:\\SRC", false},       {"", false},
        {"C:\\\x95\x5c", false},  // 表 ends in 5Ch
        {"C:\\\x95\x5c\\", true},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(expected, ends_with_backslash(path.c_str(), static_cast<uint16_t>(path.size()))) << path;
    }
}

TEST(WidenDirectory, AppendsAllFilesOnlyWhenItFits) {
    struct Case {
        std::string Path;
        std::string After;
    };
    const std::string longest = std::string(kEntryPathSize - 4, 'A');  // room for "*.*" and the NUL
    const std::vector<Case> cases = {
        {"C:\\SRC\\", "C:\\SRC\\*.*"},
        {longest, longest + "*.*"},
        {longest + "B", longest + "B"},  // left as it was
    };
    for (const Case& c : cases) {
        char path[kEntryPathSize] = {};
        c.Path.copy(path, sizeof path - 1);
        EXPECT_EQ(c.After.size() != c.Path.size(), widen_directory(path)) << c.Path;
        EXPECT_EQ(c.After, path) << c.Path;
    }
}

}  // namespace
