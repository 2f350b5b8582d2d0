#include "kob-host/terminal/line_break.h"

#include <optional>
#include <string_view>

namespace {

// What never starts a line: closing brackets and punctuation, full-width and
// ASCII, the small kana and the prolonged sound mark.
constexpr std::wstring_view kNoLineStart =
    L"、。，．・：；？！ー）］｝〕〉》」』】ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ.,:;?!)]}";
// What never ends a line: opening brackets.
constexpr std::wstring_view kNoLineEnd = L"（［｛〔〈《「『【([{";
// The punctuation a line best breaks after.
constexpr std::wstring_view kBreakAfter = L"、。，．";

// A block of characters written without blanks between words: CJK symbols,
// kana and ideographs, the compatibility ideographs, the vertical and small
// forms, the half- and full-width forms, and the ideographs past U+FFFF.
struct UnspacedBlock {
    wchar_t First;
    wchar_t Last;
};
constexpr UnspacedBlock kUnspacedBlocks[] = {
    {.First = 0x2E80, .Last = 0x9FFF},   {.First = 0xF900, .Last = 0xFAFF},
    {.First = 0xFE30, .Last = 0xFE4F},   {.First = 0xFF00, .Last = 0xFFEF},
    {.First = 0x20000, .Last = 0x3FFFF},
};

bool is_unspaced(wchar_t c) {
    for (const UnspacedBlock& b : kUnspacedBlocks) {
        if (c >= b.First && c <= b.Last) return true;
    }
    return false;
}

bool is_in(std::wstring_view set, wchar_t c) { return set.find(c) != std::wstring_view::npos; }

// A place the text may break before its character at, and whether it is
// one a line best breaks at.
struct Place {
    bool Allowed;
    bool Preferred;
    LineBreak Break;
};

Place place_before(const DisplayText& text, size_t at) {
    size_t end = at, next = at;
    while (end > 0 && text[end - 1].Char == L' ') --end;
    while (next < text.size() && text[next].Char == L' ') ++next;
    bool blank = end < at || next > at;
    bool between = is_unspaced(text[at - 1].Char) || is_unspaced(text[at].Char);
    bool allowed = end > 0 && (blank || between) && !is_in(kNoLineEnd, text[end - 1].Char) &&
                   (next == text.size() || !is_in(kNoLineStart, text[next].Char));
    bool preferred = blank || is_in(kBreakAfter, text[at - 1].Char) || is_in(kNoLineEnd, text[at].Char);
    return Place{.Allowed = allowed, .Preferred = preferred, .Break = {.End = end, .Next = next}};
}

}  // namespace

LineBreak line_break(const DisplayText& text, size_t fit) {
    int fit_width = display_width(DisplayText(text.begin(), text.begin() + static_cast<ptrdiff_t>(fit)));
    std::optional<LineBreak> last;
    int width = fit_width;
    for (size_t at = fit; at > 0; width -= text[--at].Width) {
        Place p = place_before(text, at);
        if (!p.Allowed) continue;
        if (!last) last = p.Break;
        if (!p.Preferred) continue;
        int kept = width;
        for (size_t i = p.Break.End; i < at; ++i) kept -= text[i].Width;
        if (kept * 2 >= fit_width) return p.Break;
    }
    return last.value_or(LineBreak{.End = fit, .Next = fit});
}
