#include "kob-host/terminal/line_break.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

// The text with its fit point marked by '|': what fits the line stands
// before it. ASCII is one column wide, everything else two, as in a ja
// locale.
DisplayText marked_text(std::wstring_view marked, size_t* fit) {
    DisplayText text;
    for (wchar_t c : marked) {
        if (c == L'|') {
            *fit = text.size();
        } else {
            text.push_back(DisplayChar{.Char = c, .Width = c < 0x80 ? 1 : 2});
        }
    }
    return text;
}

std::wstring chars(const DisplayText& text, size_t from, size_t to) {
    std::wstring s;
    for (size_t i = from; i < to; ++i) s += text[i].Char;
    return s;
}

TEST(LineBreakTest, BreaksAtBlanksAndBetweenJapaneseCharacters) {
    const struct {
        std::wstring_view Marked;
        std::wstring_view Line;
        std::wstring_view Next;
    } cases[] = {
        {L"move the cur|sor", L"move the", L"cursor"},
        {L"move  the   |cursor", L"move  the", L"cursor"},   // the blanks at a break go
        {L"abcdef|gh", L"abcdef", L"gh"},                     // no place to break: where it fits
        {L"あいう|えお", L"あいう", L"えお"},                 // between characters
        {L"KOB は定義ファ|イル", L"KOB は定義ファ", L"イル"},
        {L"あいう|。えお", L"あい", L"う。えお"},             // 。 never starts a line
        {L"あります|. 次へ", L"ありま", L"す. 次へ"},         // nor does an ASCII period
        {L"きょうちょ|っと", L"きょう", L"ちょっと"},         // nor a small kana
        {L"「はい|」と", L"「は", L"い」と"},                 // nor 」
        {L"あいう「え|お", L"あいう", L"「えお"},             // 「 never ends a line
        {L"あいう、えおか|きく", L"あいう、", L"えおかきく"}, // after 、 rather than mid-phrase
        {L"あいう(|えお", L"あいう", L"(えお"},               // before an opening bracket
        {L"あ、いうえおか|き", L"あ、いうえおか", L"き"},     // but not when that leaves half a line
        {L"[C:\\X.TXT] あ|い", L"[C:\\X.TXT]", L"あい"},      // a blank rather than mid-word
        {L"[C:\\LONG.TXT] |あい", L"[C:\\LONG.TXT]", L"あい"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        size_t fit = 0;
        DisplayText text = marked_text(cases[i].Marked, &fit);
        LineBreak at = line_break(text, fit);
        EXPECT_EQ(chars(text, 0, at.End), cases[i].Line) << "case " << i;
        EXPECT_EQ(chars(text, at.Next, text.size()), cases[i].Next) << "case " << i;
    }
}

}  // namespace
