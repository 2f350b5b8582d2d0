/*
 * Checks the menu model and its layout without a screen, mostly through tables of cases whose name
 * or input is printed on failure. Each case starts a fresh model with menu_start, sends it
 * actions, keys, digits or clicks, and compares Cursor, Top and the reply. lettered_items supplies
 * record texts whose comments alternate between odd and even, so a filter on either word hides
 * every second item. The layout tests use a fixture of their own, which sets the locale around
 * each test.
 */
#include "kob-host/terminal/menu_model.h"

#include <gtest/gtest.h>
#include <locale.h>

namespace {

// Top follows from the least scroll: item 25 in 10 rows gives 25 - 10 + 1 = 16, and item 11 gives
// 2. With 0 rows asked for, the window has one, so Top equals the cursor's line.
TEST(MenuModelTest, StartClampsTheCursorAndScrollsItIntoView) {
    const struct {
        int Count, Cursor, Rows;
        int WantCursor, WantTop;
    } cases[] = {
        {3, 1, 10, 1, 1},    // the first showing on a drive
        {3, 2, 10, 2, 1},
        {3, 4, 10, 3, 1},    // one past the last, after toggling the last item
        {3, 0, 10, 1, 1},
        {3, -7, 10, 1, 1},
        {3, 255, 10, 3, 1},
        {30, 25, 10, 25, 16},
        {30, 10, 10, 10, 1},
        {30, 11, 10, 11, 2},
        {0, 5, 10, 1, 1},    // a record without items
        {5, 3, 0, 3, 3},     // no room: still one row
    };
    for (const auto& c : cases) {
        MenuModel m = menu_start(c.Count, c.Cursor, c.Rows, 135);
        EXPECT_EQ(m.Cursor, c.WantCursor) << c.Count << "/" << c.Cursor << "/" << c.Rows;
        EXPECT_EQ(m.Top, c.WantTop) << c.Count << "/" << c.Cursor << "/" << c.Rows;
    }
}

// Each key goes through menu_action_for_key first, so the key table and the model are checked
// together. A page moves the cursor by 10 lines and the window by as little as it can: from item 1
// to 11 with Top 2, and from 25, where Top is 16, up to 15 with Top 15.
TEST(MenuModelTest, KeysMoveOrAnswer) {
    const struct {
        const char* Name;
        MenuKey Key;
        int Cursor;     // where the cursor starts (30 items, 10 rows)
        // Changes what a toggle answers: on item 3 host 135 gets 3 and host 134 gets 2. A choice
        // gives the item's own number for 130 as well.
        uint16_t Version;
        // When false, Result and Answer are not compared, and their zeros are mere fillers.
        bool Done;
        int16_t Result, Answer;
        int WantCursor, WantTop;
    } cases[] = {
        {"down", kKeyDown, 5, 135, false, 0, 0, 6, 1},
        {"j", 'j', 5, 135, false, 0, 0, 6, 1},
        {"ctrl-n", 'N' & 0x1F, 10, 135, false, 0, 0, 11, 2},
        {"down at the end", kKeyDown, 30, 135, false, 0, 0, 30, 21},
        {"up", kKeyUp, 5, 135, false, 0, 0, 4, 1},
        {"k", 'k', 5, 135, false, 0, 0, 4, 1},
        {"ctrl-p", 'P' & 0x1F, 5, 135, false, 0, 0, 4, 1},
        {"up at the top", kKeyUp, 1, 135, false, 0, 0, 1, 1},
        {"page down", kKeyPageDown, 1, 135, false, 0, 0, 11, 2},
        {"page down near the end", kKeyPageDown, 25, 135, false, 0, 0, 30, 21},
        {"page up", kKeyPageUp, 25, 135, false, 0, 0, 15, 15},
        {"page up near the top", kKeyPageUp, 4, 135, false, 0, 0, 1, 1},
        {"home", kKeyHome, 25, 135, false, 0, 0, 1, 1},
        {"g", 'g', 25, 135, false, 0, 0, 1, 1},
        {"end", kKeyEnd, 1, 135, false, 0, 0, 30, 21},
        {"G", 'G', 1, 135, false, 0, 0, 30, 21},
        {"space", ' ', 3, 135, true, kMenuToggled, 3, 3, 1},
        {"tab", '\t', 3, 135, true, kMenuToggled, 3, 3, 1},
        {"space, host 1.34", ' ', 3, 134, true, kMenuToggled, 2, 3, 1},
        {"space, host 1.30", ' ', 1, 130, true, kMenuToggled, 0, 1, 1},
        {"enter", '\r', 7, 135, true, kMenuChosen, 7, 7, 1},
        {"enter as LF", '\n', 7, 135, true, kMenuChosen, 7, 7, 1},
        {"keypad enter", kKeyEnter, 7, 130, true, kMenuChosen, 7, 7, 1},
        {"left", kKeyLeft, 7, 135, true, kMenuDrive, kPreviousDrive, 7, 1},
        {"right", kKeyRight, 7, 135, true, kMenuDrive, kNextDrive, 7, 1},
        {"h", 'h', 7, 135, true, kMenuDrive, kPreviousDrive, 7, 1},
        {"l", 'l', 7, 135, true, kMenuDrive, kNextDrive, 7, 1},
        {"esc", 0x1B, 7, 135, true, kMenuLeft, 7, 7, 1},
        {"q", 'q', 7, 135, true, kMenuLeft, 7, 7, 1},
        {"an unbound key", 'x', 7, 135, false, 0, 0, 7, 1},
        {"an unbound named key", kKeyDelete, 7, 135, false, 0, 0, 7, 1},
        {"help", '?', 7, 135, false, 0, 0, 7, 1},
        {"help, f1", kKeyF1, 7, 135, false, 0, 0, 7, 1},
    };
    for (const auto& c : cases) {
        MenuModel m = menu_start(30, c.Cursor, 10, c.Version);
        MenuAnswer a = menu_apply(&m, menu_action_for_key(c.Key));
        // Has to be an ASSERT, since the lines below read through the optional. A failure
        // therefore ends the test, and the cases after it do not run.
        ASSERT_EQ(a.has_value(), c.Done) << c.Name;
        if (c.Done) {
            EXPECT_EQ(a->Result, c.Result) << c.Name;
            EXPECT_EQ(a->Cursor, c.Answer) << c.Name;
        }
        // Checked for answering keys too: a reply leaves the model's own cursor and window where
        // they were.
        EXPECT_EQ(m.Cursor, c.WantCursor) << c.Name;
        EXPECT_EQ(m.Top, c.WantTop) << c.Name;
    }
}

// menu_apply does nothing for Help and Digit, so whoever reads the keys must recognise these
// actions and handle them. 0 and 9 stand for the two ends of the digit range.
TEST(MenuModelTest, KeysForTheViewAreNamed) {
    EXPECT_EQ(menu_action_for_key('?'), MenuAction::Help);
    EXPECT_EQ(menu_action_for_key(kKeyF1), MenuAction::Help);
    EXPECT_EQ(menu_action_for_key('/'), MenuAction::Find);
    EXPECT_EQ(menu_action_for_key('0'), MenuAction::Digit);
    EXPECT_EQ(menu_action_for_key('9'), MenuAction::Digit);
}

// The cursor starts on item 3, so a wanted cursor of 3 means that no jump took place, as for 9
// among 5 items.
TEST(MenuModelTest, DigitsJumpToTheItemWithThatNumber) {
    const struct {
        const char* Name;
        int Count;
        int First, Second;  // the digits; Second -1 for none
        // The limit itself still makes a pair: 2 and 5 typed 1000 ms apart reach item 25, while 1
        // and 2 typed 1001 ms apart end on item 2.
        int Apart;          // ms between them
        int WantCursor;
    } cases[] = {
        {"one digit", 30, 7, -1, 0, 7},
        {"two digits typed quickly", 30, 1, 2, 100, 12},
        {"two digits a second apart", 30, 2, 5, 1000, 25},
        {"two digits more than a second apart", 30, 1, 2, 1001, 2},
        {"a pair past the last item starts anew", 8, 1, 2, 100, 2},
        {"a digit past the last item", 5, 9, -1, 0, 3},
        {"zero", 30, 0, -1, 0, 3},
        {"zero then a digit", 30, 0, 4, 100, 4},
    };
    for (const auto& c : cases) {
        MenuModel m = menu_start(c.Count, 3, 10, 135);
        menu_digit(&m, c.First, 5000);
        if (c.Second >= 0) menu_digit(&m, c.Second, 5000 + c.Apart);
        EXPECT_EQ(m.Cursor, c.WantCursor) << c.Name;
        EXPECT_GE(menu_cursor_row(m), 0) << "scrolled into view: " << c.Name;
        EXPECT_LT(menu_cursor_row(m), m.Rows) << "scrolled into view: " << c.Name;
    }
    // The 3 comes only 100 ms after the 2, yet it does not join it to make 23, because the 2
    // already ended the pair 12.
    MenuModel m = menu_start(30, 1, 10, 135);
    menu_digit(&m, 1, 0);
    menu_digit(&m, 2, 100);
    menu_digit(&m, 3, 200);
    EXPECT_EQ(m.Cursor, 3) << "a third digit begins a new number";
}

// Items as KOB sends them, for the filter: numbered A to J, with comments
// that hold "even" or "odd".
std::vector<std::string> lettered_items(int count) {
    std::vector<std::string> items;
    for (int i = 1; i <= count; ++i) {
        // From item 27 on the character is one past Z, beginning with '['. The test that asks for
        // 30 items filters on B, which still occurs in item 2 alone.
        std::string path = std::string("C:\\") + static_cast<char>('A' + i - 1) + ".TXT";
        // A blank where the mark would stand, the path padded to 32 bytes, a colon and the
        // comment. Item 1 is A and odd, item 2 is B and even.
        items.push_back(" " + path + std::string(32 - path.size(), ' ') + ":" + (i % 2 ? "odd" : "even"));
    }
    return items;
}

TEST(MenuModelTest, AFilterShowsTheMatchingItemsAndAnswersTheRealOnes) {
    std::vector<std::string> items = lettered_items(10);
    MenuModel m = menu_start(10, 3, 4, 135);
    // Capitals against a comment in small letters: the match ignores case.
    menu_set_filter(&m, items, "EVEN");
    EXPECT_EQ(m.Lines, (std::vector<int>{2, 4, 6, 8, 10}));
    EXPECT_EQ(m.Cursor, 4) << "the first shown item after the hidden cursor item";
    EXPECT_EQ(menu_cursor_row(m), 1);
    menu_apply(&m, MenuAction::Down);
    EXPECT_EQ(m.Cursor, 6);
    menu_apply(&m, MenuAction::End);
    EXPECT_EQ(m.Cursor, 10);
    EXPECT_EQ(m.Top, 2) << "four rows show lines 2 to 5";
    EXPECT_EQ(menu_line_item(m, m.Top), 4);
    MenuAnswer toggled = menu_apply(&m, MenuAction::Toggle);
    EXPECT_EQ(toggled->Cursor, 10) << "the real position, not the line";
    EXPECT_EQ(menu_apply(&m, MenuAction::Choose)->Cursor, 10);
    EXPECT_EQ(menu_click(&m, 0, true)->Cursor, 4) << "the first row shows item 4";
    menu_digit(&m, 3, 0);
    EXPECT_EQ(m.Cursor, 4) << "item 3 is hidden: no jump";
    // Typed five seconds after the 3, so that the two cannot be read as 38.
    menu_digit(&m, 8, 5000);
    EXPECT_EQ(m.Cursor, 8);

    MenuModel old = menu_start(10, 1, 4, 130);
    // Matches the path of item 4 and moves the cursor there from item 1.
    menu_set_filter(&old, items, "d.txt");
    EXPECT_EQ(menu_apply(&old, MenuAction::Toggle)->Cursor, 3) << "an old host's index from 0 of item 4";
}

// Each way of answering an item or moving is tried while Lines is empty; leaving must still work,
// or the user could not get out of the menu.
TEST(MenuModelTest, AFilterThatHidesEveryItemAnswersNoItem) {
    std::vector<std::string> items = lettered_items(5);
    MenuModel m = menu_start(5, 2, 4, 135);
    menu_set_filter(&m, items, "nothing like it");
    EXPECT_TRUE(m.Lines.empty());
    EXPECT_EQ(menu_cursor_row(m), -1);
    EXPECT_FALSE(menu_apply(&m, MenuAction::Choose).has_value());
    EXPECT_FALSE(menu_apply(&m, MenuAction::Toggle).has_value());
    EXPECT_FALSE(menu_apply(&m, MenuAction::Down).has_value());
    EXPECT_FALSE(menu_click(&m, 0, true).has_value());
    // The reply carries item 2, although it is hidden, because a filter without matches leaves
    // Cursor alone.
    MenuAnswer left = menu_apply(&m, MenuAction::Leave);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->Cursor, 2);
    // For the same reason the cursor is found on item 2 again once the filter is gone.
    menu_set_filter(&m, items, "");
    EXPECT_EQ(menu_line_count(m), 5);
    EXPECT_EQ(m.Cursor, 2);
}

TEST(MenuModelTest, EscDropsAStandingFilterBeforeItLeaves) {
    std::vector<std::string> items = lettered_items(10);
    MenuModel m = menu_start(10, 1, 4, 135);
    EXPECT_EQ(menu_action_for_key(kKeyEscape), MenuAction::Escape);
    EXPECT_EQ(menu_action_for_key('q'), MenuAction::Leave);
    menu_set_filter(&m, items, "odd");
    menu_apply(&m, MenuAction::Down);  // item 3
    EXPECT_FALSE(menu_apply(&m, MenuAction::Escape).has_value());
    EXPECT_TRUE(m.Filter.empty());
    EXPECT_EQ(menu_line_count(m), 10);
    EXPECT_EQ(m.Cursor, 3);
    // The same action now meets an empty filter and so reaches the reply.
    MenuAnswer left = menu_apply(&m, MenuAction::Escape);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->Result, kMenuLeft);
    // q leaves at once, filter or not.
    menu_set_filter(&m, items, "odd");
    EXPECT_EQ(menu_apply(&m, MenuAction::Leave)->Result, kMenuLeft);
}

TEST(MenuModelTest, AFilterKeepsACursorPastTheLastShownOnTheLast) {
    std::vector<std::string> items = lettered_items(10);
    MenuModel m = menu_start(10, 10, 4, 135);
    menu_set_filter(&m, items, "odd");
    EXPECT_EQ(m.Cursor, 9);
}

// A Char of 0 marks a key that carries no text, such as an arrow.
Key typed(MenuKey code, char32_t c = 0) { return Key{.Kind = KeyKind::Key, .Code = code, .Char = c, .Mouse = {}}; }
// Sets both fields, as the code is compared with the closing keys before the character is typed.
Key text(char c) { return typed(c, static_cast<char32_t>(c)); }

TEST(MenuModelTest, TheFilterLineNarrowsAsTextIsTypedAndClosesAsKeysSay) {
    std::vector<std::string> items = lettered_items(10);
    const struct {
        const char* Name;
        Key Closing;
        bool WantFilter;  // the filter stays
        int WantCursor;   // from the cursor on item 2, the first shown
    } cases[] = {
        {"enter", typed('\r'), true, 2},
        {"keypad enter", typed(kKeyEnter), true, 2},
        {"down", typed(kKeyDown), true, 4},
        {"up", typed(kKeyUp), true, 2},
        {"left", typed(kKeyLeft), true, 2},
        {"esc", typed(kKeyEscape), false, 2},
    };
    for (const auto& c : cases) {
        MenuModel m = menu_start(10, 1, 4, 135);
        menu_apply(&m, MenuAction::Find);
        EXPECT_TRUE(m.Finding) << c.Name;
        // The first letter already moves the cursor from item 1 to item 2, the first with an E.
        // The x then matches nothing, which empties Lines but leaves the cursor on 2.
        for (char ch : std::string("Evex")) EXPECT_TRUE(menu_find_key(&m, items, text(ch))) << c.Name;
        EXPECT_TRUE(m.Lines.empty()) << c.Name;
        EXPECT_TRUE(menu_find_key(&m, items, typed(kKeyBackspace))) << c.Name;
        EXPECT_EQ(m.Filter, "Eve") << c.Name;
        EXPECT_EQ(menu_line_count(m), 5) << c.Name;
        // With the filter line closed a Tab toggles the item; here it must change neither the
        // filter nor the cursor.
        EXPECT_TRUE(menu_find_key(&m, items, typed('\t'))) << "a control key types nothing: " << c.Name;
        EXPECT_TRUE(menu_find_key(&m, items, c.Closing)) << c.Name;
        EXPECT_FALSE(m.Finding) << c.Name;
        EXPECT_EQ(!m.Filter.empty(), c.WantFilter) << c.Name;
        // Five even items while the filter stands, or the full ten after Esc.
        EXPECT_EQ(menu_line_count(m), c.WantFilter ? 5 : 10) << c.Name;
        EXPECT_EQ(m.Cursor, c.WantCursor) << c.Name;
    }
}

TEST(MenuModelTest, TheFilterLineTakesJapaneseAndRefusesWhatCp932CannotHold) {
    // The items hold CP932 bytes, 93 FA and 96 7B for the two characters, while typed keys bring
    // Unicode, so a match proves the conversion.
    std::vector<std::string> items = {" C:\\A.TXT                        :\x93\xfa\x96\x7b",  // 日本
                                      " C:\\B.TXT                        :other"};
    MenuModel m = menu_start(2, 1, 4, 135);
    menu_apply(&m, MenuAction::Find);
    // Becomes E6 9C AC in UTF-8 and then 96 7B in CP932, the second character of item 1's comment.
    EXPECT_TRUE(menu_find_key(&m, items, typed(0, U'\u672c')));  // 本
    EXPECT_EQ(m.Lines, (std::vector<int>{1}));
    // Beyond U+FFFF, so it takes the four-byte form of UTF-8, and CP932 has no code for it. The
    // filter must stay as it was.
    EXPECT_FALSE(menu_find_key(&m, items, typed(0, U'\U0001F600')));
    EXPECT_EQ(m.Filter, "\x96\x7b");
    // Removing a single byte would leave 96, the first half of a character.
    EXPECT_TRUE(menu_find_key(&m, items, typed(kKeyBackspace)));
    EXPECT_EQ(m.Filter, "") << "the character is taken back whole";
}

TEST(MenuModelTest, ResizeKeepsTheCursorItemVisible) {
    MenuModel m = menu_start(30, 25, 10, 135);
    ASSERT_EQ(m.Top, 16);
    const struct {
        int Rows, WantTop;
    } steps[] = {{5, 21}, {3, 23}, {12, 19}, {40, 1}, {1, 25}};
    for (const auto& s : steps) {
        menu_set_rows(&m, s.Rows);
        EXPECT_EQ(m.Cursor, 25) << s.Rows;
        EXPECT_EQ(m.Top, s.WantTop) << s.Rows;
        EXPECT_LE(m.Top, m.Cursor) << s.Rows;
        EXPECT_LT(m.Cursor, m.Top + m.Rows) << s.Rows;
    }
}

// Only a move of the cursor within the window it stands in leaves a frame
// that the cursor's two rows alone can bring up to date.
TEST(MenuModelTest, AFrameIsPatchedOnlyWhenTheCursorAloneMoved) {
    const std::vector<std::string> items = lettered_items(30);
    const struct {
        const char* Name;
        int Cursor;  // where the cursor starts (30 items, 10 rows)
        // A plain function pointer, which the lambdas convert to because they capture nothing. The
        // items are passed for the case that sets a filter.
        void (*Change)(MenuModel*, const std::vector<std::string>&);
        bool Want;
    } cases[] = {
        {"down within the window", 5, [](MenuModel* m, const auto&) { menu_apply(m, MenuAction::Down); }, true},
        {"up within the window", 5, [](MenuModel* m, const auto&) { menu_apply(m, MenuAction::Up); }, true},
        {"a click on another row", 5, [](MenuModel* m, const auto&) { menu_click(m, 8, false); }, true},
        {"a key that changes nothing", 5, [](MenuModel* m, const auto&) { menu_apply(m, MenuAction::None); }, true},
        {"down past the last row scrolls", 10, [](MenuModel* m, const auto&) { menu_apply(m, MenuAction::Down); },
         false},
        {"page down", 5, [](MenuModel* m, const auto&) { menu_apply(m, MenuAction::PageDown); }, false},
        {"the filter line opens", 5, [](MenuModel* m, const auto&) { menu_apply(m, MenuAction::Find); }, false},
        {"a filter hides items", 5, [](MenuModel* m, const auto& i) { menu_set_filter(m, i, "B"); }, false},
        {"a resize", 5, [](MenuModel* m, const auto&) { menu_set_rows(m, 12); }, false},
    };
    for (const auto& c : cases) {
        MenuModel m = menu_start(30, c.Cursor, 10, 135);
        menu_set_filter(&m, items, "");
        // Must be taken before Change runs; the frame keeps its own copy of the filter text, so
        // later changes to the model do not reach it.
        MenuFrame before = menu_frame(m);
        c.Change(&m, items);
        EXPECT_EQ(menu_moves_cursor_only(before, m), c.Want) << c.Name;
    }

    // A frame whose filter hid every item had no cursor row to move from.
    MenuModel none = menu_start(30, 5, 10, 135);
    menu_set_filter(&none, items, "nothing like it");
    // The model is compared with its own frame, so everything agrees and the missing cursor row
    // alone makes the result false.
    EXPECT_FALSE(menu_moves_cursor_only(menu_frame(none), none));
}

TEST(MenuModelTest, ClickMovesAndDoubleClickChooses) {
    MenuModel m = menu_start(30, 25, 10, 135);  // rows show items 16 to 25
    // Row 2 of a window with Top 16 is item 18. That lies inside the window, so nothing scrolls
    // and row 0 is still item 16 for the next click.
    EXPECT_FALSE(menu_click(&m, 2, false).has_value());
    EXPECT_EQ(m.Cursor, 18);
    MenuAnswer a = menu_click(&m, 0, true);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->Result, kMenuChosen);
    EXPECT_EQ(a->Cursor, 16);

    MenuModel few = menu_start(3, 1, 10, 135);
    EXPECT_FALSE(menu_click(&few, 5, true).has_value()) << "a row below the last item";
    EXPECT_FALSE(menu_click(&few, -1, true).has_value()) << "the frame above the items";
    EXPECT_EQ(few.Cursor, 1);
}

TEST(MenuModelTest, CountsItemsShowingTheMark) {
    // The first, third and last texts count. The empty one has no first byte to look at, and in
    // the fifth the mark comes second.
    EXPECT_EQ(menu_marked_count({"*C:\\A", " C:\\B", "*", "", " *C:\\C", "*D:\\E"}), 3);
    EXPECT_EQ(menu_marked_count({}), 0);
}

class MenuLayoutTest : public testing::Test {
  protected:
    // The locale belongs to the whole process, so TearDown puts C back for the tests that follow.
    // If C.UTF-8 is not installed, the ASSERT fails and the test's body does not run.
    void SetUp() override { ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { setlocale(LC_CTYPE, "C"); }

    static std::vector<DisplayText> items(std::initializer_list<std::string> texts) {
        std::vector<DisplayText> decoded;
        for (const std::string& t : texts) decoded.push_back(display_decode(t));
        return decoded;
    }
};

// The text width is the largest of record width, title and widest item, cut to the screen. The
// title is 20 columns, which decides the case with a record width of 1. On 50 columns the frame
// takes 5 and the number 1, leaving 44 of the 60 wanted.
TEST_F(MenuLayoutTest, WidthIsTheRecordsWidenedToTheLongestItemUpToTheScreen) {
    DisplayText title = display_decode(" KOB 0.9   Drive[C] ");
    std::string item38(38, 'x');
    std::string item60(60, 'y');
    const struct {
        const char* Name;
        uint8_t RecordWidth;
        std::vector<DisplayText> Items;
        int Cols;
        int WantText;
    } cases[] = {
        {"record width wins", 39, items({item38}), 80, 39},
        {"the unmeasured last item widens", 39, items({item38, item60}), 80, 60},
        {"the screen caps it", 39, items({item38, item60}), 50, 50 - 5 - 1},
        {"the title widens", 1, items({"a"}), 80, 20},
        {"a tiny screen keeps one column", 39, items({item38}), 3, 1},
    };
    for (const auto& c : cases) {
        MenuLayout l = menu_layout(c.RecordWidth, title, c.Items, 24, c.Cols);
        EXPECT_EQ(l.TextWidth, c.WantText) << c.Name;
        EXPECT_EQ(l.Width, l.TextWidth + l.NumberWidth + 5) << c.Name;
        // On the tiny screen the frame is 7 columns wide and cannot fit in 3, so the right edge is
        // checked just where the frame is narrower than the screen.
        if (c.Cols > l.Width) {
            EXPECT_LE(l.Left + l.Width, c.Cols) << c.Name;
        }
    }
}

TEST_F(MenuLayoutTest, CjkItemsAreMeasuredInColumns) {
    // 日本語メモ: five characters, ten columns, ten bytes.
    std::string japanese = " \x93\xfa\x96\x7b\x8c\xea\x83\x81\x83\x82";
    MenuLayout l = menu_layout(1, DisplayText{}, items({japanese}), 24, 80);
    // The leading blank adds one column to the ten.
    EXPECT_EQ(l.TextWidth, 11);
    // Screen columns for the frame, a one-digit number and six columns of text.
    l = menu_layout(1, DisplayText{}, items({japanese}), 24, 5 + 1 + 6);
    EXPECT_EQ(l.TextWidth, 6);
    // The blank and two kanji take 1 + 2 + 2 = 5 columns; a third would need 7.
    EXPECT_EQ(display_fit(display_decode(japanese), l.TextWidth), 3u) << "blank and two kanji";
}

// The frame and status line take 3 rows: 24 leave 21 and 10 leave 7. Two rows would leave -1,
// which is raised to 1, and a menu without items is laid out as if it had one.
TEST_F(MenuLayoutTest, RowsFollowTheItemsUpToTheScreen) {
    std::vector<DisplayText> many(40, display_decode(" C:\\A"));
    const struct {
        size_t Count;
        int ScreenRows;
        int WantRows, WantNumberWidth;
    } cases[] = {{3, 24, 3, 1}, {40, 24, 21, 2}, {40, 10, 7, 2}, {40, 2, 1, 2}, {0, 24, 1, 1}};
    for (const auto& c : cases) {
        std::vector<DisplayText> its(many.begin(), many.begin() + static_cast<ptrdiff_t>(c.Count));
        MenuLayout l = menu_layout(21, DisplayText{}, its, c.ScreenRows, 80);
        EXPECT_EQ(l.Rows, c.WantRows) << c.Count << "/" << c.ScreenRows;
        EXPECT_EQ(l.Height, l.Rows + 2) << c.Count << "/" << c.ScreenRows;
        EXPECT_EQ(l.NumberWidth, c.WantNumberWidth) << c.Count;
        EXPECT_EQ(l.StatusRow, std::max(c.ScreenRows - 1, 0)) << c.ScreenRows;
    }
}

}  // namespace
