#include "kob-host/terminal/menu_columns.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <string>

#include "kob_texts.h"

namespace {

// Widths beyond ASCII need a UTF-8 locale, as the terminal host sets one.
class MenuColumnsTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { setlocale(LC_CTYPE, "C"); }
};

std::wstring chars(const DisplayText& text) { return display_string(text); }

std::wstring blanks(size_t n) { return std::wstring(n, L' '); }

// An item as KOB writes it: the mark, the path padded to 32 bytes, ':' and
// the comment.
std::string item(const std::string& path, const std::string& comment, char mark = ' ') {
    std::string padded = path.size() < 32 ? path + std::string(32 - path.size(), ' ') : path;
    return mark + padded + ":" + comment;
}

// 日本 and 日本語 in CP932: two columns a character.
const std::string kNihon = "\x93\xfa\x96\x7b";
const std::string kNihongo = kNihon + "\x8c\xea";

TEST_F(MenuColumnsTest, ALongPathKeepsItsFileName) {
    const struct {
        std::string Path;
        int Columns;
        std::wstring Shown;
    } cases[] = {
        {"C:\\DOC\\README.TXT", 20, L"C:\\DOC\\README.TXT"},  // fits: whole
        {"C:\\home\\user\\proj\\README.TXT", 28, L"C:\\home\\user\\proj\\README.TXT"},
        // As few folders go as need: the drive stays, then the last folders.
        {"C:\\home\\user\\proj\\README.TXT", 27, L"C:\\…\\user\\proj\\README.TXT"},
        {"C:\\home\\user\\proj\\README.TXT", 20, L"C:\\…\\proj\\README.TXT"},
        {"C:\\home\\user\\proj\\README.TXT", 15, L"C:\\…\\README.TXT"},
        // No room for the drive: "…" and the name.
        {"C:\\home\\user\\proj\\README.TXT", 14, L"…\\README.TXT"},
        {"C:\\home\\user\\proj\\README.TXT", 12, L"…\\README.TXT"},
        // Not even that: the name's own middle goes, its end kept.
        {"C:\\home\\user\\proj\\README.TXT", 8, L"REA….TXT"},
        {"C:\\home\\user\\proj\\README.TXT", 1, L"…"},
        {"C:\\home\\user\\proj\\README.TXT", 0, L""},
        // A folder's path keeps its last name with its closing '\'.
        {"C:\\home\\user\\proj\\src\\", 14, L"C:\\…\\proj\\src\\"},
        // No folder between the drive and the name: the drive goes first.
        {"C:\\A_VERY_LONG_FILE_NAME.TXT", 27, L"…\\A_VERY_LONG_FILE_NAME.TXT"},
        {"C:\\A_VERY_LONG_FILE_NAME.TXT", 12, L"A_VER…ME.TXT"},
        {"C:\\NOTES.TXT", 7, L"NOT…TXT"},
        {"C:NO_FOLDER.TXT", 9, L"C:NO….TXT"},  // no '\' at all: its middle goes
        // Double-width folders and names are cut between characters only.
        {"C:\\" + kNihongo + "\\" + kNihon + "\\MEMO.TXT", 18, L"C:\\…\\日本\\MEMO.TXT"},
        {"C:\\" + kNihongo + "\\" + kNihon + "\\MEMO.TXT", 17, L"C:\\…\\MEMO.TXT"},
        {"C:\\" + kNihongo + "\\" + kNihongo + ".TXT", 12, L"…\\日本語.TXT"},
        {"C:\\" + kNihongo + "\\" + kNihongo + ".TXT", 11, L"日本語.TXT"},
        {"C:\\" + kNihongo + "\\" + kNihongo + ".TXT", 9, L"日本….TXT"},
        {"C:\\" + kNihongo + "\\" + kNihongo + kNihongo, 8, L"日…本語"},
    };
    for (const auto& c : cases) {
        DisplayText cut = cut_path(display_decode(c.Path), c.Columns);
        EXPECT_EQ(chars(cut), c.Shown) << c.Path << " in " << c.Columns;
        EXPECT_LE(display_width(cut), std::max(c.Columns, 0)) << c.Path << " in " << c.Columns;
    }
}

TEST_F(MenuColumnsTest, ACommentKeepsItsFirstCharacters) {
    const struct {
        std::string Comment;
        int Columns;
        std::wstring Shown;
    } cases[] = {
        {"what to do", 10, L"what to do"},
        {"what to do", 8, L"what to…"},
        {"what to do", 1, L"…"},
        {"what to do", 0, L""},
        {kNihongo, 6, L"日本語"},
        {kNihongo, 5, L"日本…"},
        {kNihongo, 4, L"日…"},  // 本 would straddle the edge: left out
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chars(cut_comment(display_decode(c.Comment), c.Columns)), c.Shown)
            << c.Comment << " in " << c.Columns;
    }
}

TEST_F(MenuColumnsTest, PathAndCommentShareANarrowScreen) {
    const struct {
        int Columns, WidestPath, WidestComment;
        int Path, Comment;
    } cases[] = {
        {33, 32, 20, 24, 8},  // 40 columns: the comment keeps its first 8
        {34, 32, 20, 25, 8},  // 41 columns
        {60, 32, 20, 32, 27},  // room to spare goes to the comment
        {33, 12, 40, 12, 20},  // short paths leave the rest to the comment
        {33, 32, 3, 29, 3},    // a short comment needs no more
        {33, 32, 0, 32, 0},    // no comment at all: the path takes it all
        {13, 32, 20, 8, 4},    // 20 columns: two parts to the path, one to the comment
        {11, 32, 20, 7, 3},    // the same with a sign column
        {1, 32, 20, 0, 0},     // the ':' alone, when even that
        {0, 32, 20, 0, 0},
    };
    for (const auto& c : cases) {
        ItemColumns got = share_item_columns(c.Columns, c.WidestPath, c.WidestComment);
        EXPECT_EQ(got.Path, c.Path) << c.Columns << " " << c.WidestPath << " " << c.WidestComment;
        EXPECT_EQ(got.Comment, c.Comment) << c.Columns << " " << c.WidestPath << " " << c.WidestComment;
    }
}

TEST_F(MenuColumnsTest, ItemsAreDrawnWholeWhileTheyFitElseFromTheirParts) {
    const std::vector<std::string> items = {
        item("C:\\home\\user\\proj\\README.TXT", "read me first", '*'),
        item("C:\\A.TXT", kNihongo),
    };
    const struct {
        bool Signs;
        int TextWidth;
        std::vector<std::wstring> Rows;
    } cases[] = {
        {false, 60, {L"*C:\\home\\user\\proj\\README.TXT" + blanks(4) + L":read me first",
                     L" C:\\A.TXT" + blanks(24) + L":日本語"}},
        {true, 60, {L"*R C:\\home\\user\\proj\\README.TXT" + blanks(4) + L":read me first",
                    L"   C:\\A.TXT" + blanks(24) + L":日本語"}},
        // 40 and 41 columns: the ':' of every row in one column.
        {false, 34, {L"*C:\\…\\proj\\README.TXT" + blanks(4) + L":read me…",
                     L" C:\\A.TXT" + blanks(16) + L":日本語"}},
        {false, 35, {L"*C:\\…\\user\\proj\\README.TXT:read me…", L" C:\\A.TXT" + blanks(17) + L":日本語"}},
        {true, 34, {L"*R C:\\…\\proj\\README.TXT" + blanks(2) + L":read me…",
                    L"   C:\\A.TXT" + blanks(14) + L":日本語"}},
        // 20 columns.
        {false, 14, {L"*REA….TXT:rea…", L" C:\\A.TXT:日…"}},
    };
    for (const auto& c : cases) {
        std::vector<ItemParts> parts;
        std::vector<DisplayText> wholes;
        int widest = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            parts.push_back(item_parts(items[i], c.Signs, i == 0));
            wholes.push_back(item_whole(items[i], parts.back()));
            widest = std::max(widest, display_width(wholes.back()));
        }
        std::optional<ItemColumns> columns = item_columns(parts, widest, c.TextWidth);
        for (size_t i = 0; i < items.size(); ++i) {
            DisplayText row = item_row(parts[i], wholes[i], columns);
            EXPECT_EQ(chars(row), c.Rows[i]) << c.TextWidth << " item " << i;
            EXPECT_LE(display_width(row), c.TextWidth) << c.TextWidth << " item " << i;
        }
    }
}

// The width counted from an item's bytes is the width of the item decoded.
TEST_F(MenuColumnsTest, AnItemsWidthIsTheWidthOfItsWhole) {
    const std::string full_path = "C:\\" + std::string(29, 'P');  // fills the path column
    const std::string items[] = {
        item("C:\\A.TXT", "note"),
        item("C:\\A.TXT", "note", '*'),
        item("C:\\A.TXT", ""),
        item(full_path, "note"),        // a blank goes before its ':'
        item(full_path + "XYZ", "note"),  // longer than the column
        item("C:\\A.TXT", kNihongo),     // decoded: two columns a character
        item("C:\\A.TXT", "tab\there"),   // a control byte: decoded
        kTextNoItems,
        "",
    };
    for (const std::string& it : items) {
        for (bool signs : {false, true}) {
            for (bool read_only : {false, true}) {
                ItemParts parts = item_lead(it, signs, read_only);
                EXPECT_EQ(item_whole_width(it, parts), display_width(item_whole(it, parts)))
                    << it << " signs " << signs << " read-only " << read_only;
            }
        }
    }
}

TEST_F(MenuColumnsTest, AnEntryThatIsNoItemIsDrawnWhole) {
    ItemParts parts = item_parts(kTextNoItems, true, false);
    DisplayText whole = item_whole(kTextNoItems, parts);
    EXPECT_FALSE(parts.Cuttable);
    EXPECT_EQ(chars(item_row(parts, whole, ItemColumns{.Path = 3, .Comment = 2})), L"Nothing ");
}

TEST_F(MenuColumnsTest, TheFilterLineKeepsTheTypedTextAheadOfTheHints) {
    const std::string keys = kTextTermFindKeys;  // " Enter back to the list  Esc clear "
    const struct {
        std::string Typed;
        int Columns;
        std::wstring WantTyped, WantKeys;
    } cases[] = {
        {" /read", 80, L" /read", L" Enter back to the list  Esc clear "},
        {" /read", 41, L" /read", L" Enter back to the list  Esc clear "},
        {" /read", 40, L" /read", L" Esc clear "},  // the first hint goes first
        {" /notes", 20, L" /notes", L" Esc clear "},
        {" /notes", 17, L" /notes", L""},  // then the last
        {" /notes", 8, L" /notes", L""},
        {" /notes", 7, L"…notes", L""},  // too long: its end, the cursor after it
        {" /" + kNihongo, 7, L"…本語", L""},
        {" /x", 1, L"", L""},
    };
    for (const auto& c : cases) {
        FindLine line = find_line_fit(c.Typed, keys, c.Columns);
        EXPECT_EQ(chars(line.Typed), c.WantTyped) << c.Typed << " in " << c.Columns;
        EXPECT_EQ(chars(line.Keys), c.WantKeys) << c.Typed << " in " << c.Columns;
        EXPECT_LE(display_width(line.Typed) + display_width(line.Keys), c.Columns) << c.Typed << " in " << c.Columns;
    }
}

}  // namespace
