#include "kob-host/person/choice_outcome.h"

#include "gtest/gtest.h"

namespace {

TEST(ChoiceOutcome, AChoiceThatOpensNothingNamesWhatCameToNothing) {
    // What happened after the choice, and the lines and outcome it gives.
    enum Step { OpenFile, OpenFolder, OpenUnmapped, EmptyList, FullList };
    const struct {
        std::vector<Step> steps;
        bool nothing;
        std::vector<std::string> lines;
    } cases[] = {
        {{OpenFile}, false, {}},
        {{EmptyList}, true, {"nothing to open: C:\\LOG\\*.ZZZ matched no file"}},
        {{OpenFolder}, true, {"nothing to open: C:\\SRC is a folder, not a file: write it as C:\\SRC\\ to open the files in it"}},
        {{OpenUnmapped}, true, {"nothing to open: Q:\\\xE8\xA1\xA8?.TXT is on no mapped drive"}},
        {{}, true, {"nothing to open: the choice named no file"}},
        // Some files opened: still 0, and the list that matched nothing is named.
        {{EmptyList, FullList, OpenFile}, false, {"nothing to open: C:\\LOG\\*.ZZZ matched no file"}},
    };
    for (const auto& c : cases) {
        ChoiceOutcome outcome;
        outcome.menu_answered(true);
        for (Step step : c.steps) {
            switch (step) {
                case OpenFile: outcome.open("C:\\A.TXT", "/c/A.TXT", false); break;
                case OpenFolder: outcome.open("C:\\SRC", "/c/SRC", true); break;
                // 表 (95 5C), then a control byte, which must not reach the terminal.
                case OpenUnmapped: outcome.open("Q:\\\x95\x5C\x1B.TXT", "", false); break;
                case EmptyList: outcome.listed("C:\\LOG\\*.ZZZ", 0); break;
                case FullList: outcome.listed("C:\\LOG\\*.LOG", 2); break;
            }
        }
        EXPECT_EQ(outcome.opened_nothing(), c.nothing) << c.steps.size();
        EXPECT_EQ(outcome.lines(), c.lines) << c.steps.size();
    }
}

TEST(ChoiceOutcome, OnlyAChoiceCanOpenNothing) {
    ChoiceOutcome outcome;
    EXPECT_FALSE(outcome.opened_nothing());
    outcome.menu_answered(true);
    outcome.menu_answered(false);  // then the menu was left
    EXPECT_FALSE(outcome.opened_nothing());
    EXPECT_TRUE(outcome.lines().empty());
}

}  // namespace
