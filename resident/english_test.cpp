#include "resident/english.h"

#include <gtest/gtest.h>

#include <string>

#include "kob_texts.h"

namespace {

std::string english(const std::string& text, uint16_t capacity = 256) {
    char out[256];
    uint16_t n = english_form(text.data(), static_cast<uint16_t>(text.size()), out, capacity);
    EXPECT_EQ(out[n], '\0');
    return std::string(out, n);
}

std::string format(const char* f, const char* s) {
    char out[256];
    snprintf(out, sizeof out, f, s);
    return out;
}

std::string format(const char* f, int d) {
    char out[256];
    snprintf(out, sizeof out, f, d);
    return out;
}

// KOB's messages as KOB sends them come back in their English forms, with
// the parts KOB put in (a path with Japanese, brackets or a '%' in it, a
// negative count); any other text stays as it is.
TEST(KobhostEnglish, GivesKobsMessagesInEnglish) {
    struct Case {
        std::string Sent;
        std::string Shown;
    };
    const Case cases[] = {
        {format(kTextMissingFile, "C:\\GONE.TXT"), "[C:\\GONE.TXT] does not exist. Opening it as a new file"},
        {format(kTextMissingFile, "C:\\[A]\\\x93\xfa.TXT"), "[C:\\[A]\\\x93\xfa.TXT] does not exist. Opening it as a new file"},
        {format(kTextDefinitionUnreadable, "C:\\KOB(1)%.def"), "Cannot read the definition file (C:\\KOB(1)%.def)"},
        {format(kTextMenuPastLimit, 12), "A menu holds at most 100 entries. 12 entries cannot be shown"},
        {format(kTextMenuBufferFull, -3), "The menu buffer is full. -3 entries cannot be shown"},
        {kTextMenuBadResult, "Menu: bad result"},
        {"KOBHOST keeps 64 files", "KOBHOST keeps 64 files"},
        {"\x8d\xa1\x93\xfa", "\x8d\xa1\x93\xfa"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(english(c.Sent), c.Shown) << c.Sent;
}

// A form longer than the room is cut, its NUL kept.
TEST(KobhostEnglish, CutsToTheRoomGiven) {
    EXPECT_EQ(english(kTextMenuBadResult, 5), "Menu");
    EXPECT_EQ(english("abcdef", 4), "abc");
}

}  // namespace
