#include "protocol/menu_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A key bound twice would answer by whichever row comes first, silently.
TEST(MenuKeys, EachKeyIsBoundOnceAndNoDigitIsBound) {
    std::set<MenuKey> seen;
    for (const MenuKeyBinding& binding : kMenuKeys) {
        EXPECT_TRUE(seen.insert(binding.Key).second) << "bound twice: " << binding.Key;
        EXPECT_FALSE(binding.Key >= '0' && binding.Key <= '9') << binding.Key;
        EXPECT_NE(binding.Action, MenuAction::None) << binding.Key;
    }
}

TEST(MenuKeys, KeysFindTheirActions) {
    const struct {
        MenuKey Key;
        MenuAction Want;
    } cases[] = {
        {kKeyUp, MenuAction::Up},
        {menu_ctrl_key('P'), MenuAction::Up},
        {menu_ctrl_key('N'), MenuAction::Down},
        {kKeyPageDown, MenuAction::PageDown},
        {'G', MenuAction::End},
        {'\t', MenuAction::Toggle},
        {'\r', MenuAction::Choose},
        {kKeyEnter, MenuAction::Choose},
        {'h', MenuAction::PreviousDrive},
        {kKeyRight, MenuAction::NextDrive},
        {kKeyEscape, MenuAction::Escape},
        {'q', MenuAction::Leave},
        {kKeyF1, MenuAction::Help},
        {'/', MenuAction::Find},
        {'0', MenuAction::Digit},
        {'9', MenuAction::Digit},
        {'x', MenuAction::None},
        {'Q', MenuAction::None},
        {kKeyDelete, MenuAction::None},
        {kKeyBackspace, MenuAction::None},
        {0, MenuAction::None},
    };
    for (const auto& c : cases) EXPECT_EQ(menu_action_for_key(c.Key), c.Want) << c.Key;
}

TEST(MenuKeys, ActionsThatAnswerGiveTheReplyForTheHostVersion) {
    const struct {
        const char* Name;
        MenuAction Action;
        int16_t Cursor;
        uint16_t Version;
        int16_t Result, Answer;
    } cases[] = {
        {"toggle, host 1.35: the position", MenuAction::Toggle, 3, 135, kMenuToggled, 3},
        {"toggle, host 1.34: the index", MenuAction::Toggle, 3, 134, kMenuToggled, 2},
        {"toggle of the first, host 1.30", MenuAction::Toggle, 1, 130, kMenuToggled, 0},
        {"choose", MenuAction::Choose, 7, 130, kMenuChosen, 7},
        {"previous drive", MenuAction::PreviousDrive, 7, 135, kMenuDrive, kPreviousDrive},
        {"next drive", MenuAction::NextDrive, 7, 135, kMenuDrive, kNextDrive},
        {"escape", MenuAction::Escape, 4, 135, kMenuLeft, 4},
        {"leave", MenuAction::Leave, 4, 135, kMenuLeft, 4},
    };
    for (const auto& c : cases) {
        MenuReply reply = {};
        ASSERT_TRUE(menu_action_reply(c.Action, c.Cursor, c.Version, &reply)) << c.Name;
        EXPECT_EQ(reply.Result, c.Result) << c.Name;
        EXPECT_EQ(reply.Cursor, c.Answer) << c.Name;
    }
}

TEST(MenuKeys, ActionsThatMoveOrShowAnswerNothing) {
    const MenuAction quiet[] = {MenuAction::None,   MenuAction::Up,       MenuAction::Down,
                                MenuAction::PageUp, MenuAction::PageDown, MenuAction::Home,
                                MenuAction::End,    MenuAction::Help,     MenuAction::Find,
                                MenuAction::Digit};
    for (MenuAction action : quiet) {
        MenuReply reply = {.Result = 99, .Cursor = 99};
        EXPECT_FALSE(menu_action_reply(action, 5, 135, &reply)) << static_cast<int>(action);
        EXPECT_EQ(reply.Result, 99) << "left as it was: " << static_cast<int>(action);
    }
}

TEST(MenuKeys, DigitsJumpAloneOrAsAPair) {
    const struct {
        const char* Name;
        int Count, Hidden;  // items 1..Count are shown but Hidden (0 for none)
        int Last;           // the digit waiting, or kNoLastDigit
        bool Open;          // the digit comes within the pair window
        int Digit;
        int WantItem, WantLast;
    } cases[] = {
        {"one digit", 30, 0, kNoLastDigit, true, 7, 7, 7},
        {"a pair", 30, 0, 1, true, 2, 12, kNoLastDigit},
        {"a pair, window closed: the digit alone", 30, 0, 1, false, 2, 2, 2},
        {"a pair past the last item: the digit alone", 30, 0, 9, true, 9, 9, 9},
        {"a pair that is hidden: the digit alone", 30, 12, 1, true, 2, 2, 2},
        {"zero then a digit: the digit, paired", 30, 0, 0, true, 4, 4, kNoLastDigit},
        {"zero then zero: no item, zero waits", 30, 0, 0, true, 0, 0, 0},
        {"zero alone: no item, zero waits", 30, 0, kNoLastDigit, true, 0, 0, 0},
        {"a digit past the last item: stay, it waits", 5, 0, kNoLastDigit, true, 9, 0, 9},
        {"a hidden digit: stay, it waits", 30, 7, kNoLastDigit, true, 7, 0, 7},
        {"no items", 0, 0, 1, true, 1, 0, 1},
    };
    for (const auto& c : cases) {
        auto is_item = [&c](int n) {
            EXPECT_GE(n, 1) << c.Name;
            return n <= c.Count && n != c.Hidden;
        };
        DigitJump jump = menu_digit_jump(c.Last, c.Open, c.Digit, is_item);
        EXPECT_EQ(jump.Item, c.WantItem) << c.Name;
        EXPECT_EQ(jump.LastDigit, c.WantLast) << c.Name;
    }
}

}  // namespace
