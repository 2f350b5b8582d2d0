#include "kob-host/records/language.h"

#include "gtest/gtest.h"
#include "kob-host/records/cp932.h"
#include "kob_texts.h"

namespace {

std::string cp932(const char* utf8) {
    std::string out;
    EXPECT_TRUE(utf8_to_cp932(utf8, &out)) << utf8;
    return out;
}

TEST(KobTextInEnglish, RecognisesEachTextWithWhatFilledIt) {
    // The texts as KOB formats them and their English forms, in UTF-8 here:
    // both are compared in CP932, as kob-host gets and shows them.
    const struct {
        const char* text;
        const char* english;
    } cases[] = {
        {"メニューバッファの確保に失敗", "Cannot allocate the menu buffer"},
        {"メモリ不足です. 定義を減らして下さい.", "Out of memory. Please list fewer entries."},
        {"Menu:戻り値不正", "Menu: bad result"},
        {"Menu:カーソル情報不正", "Menu: bad cursor"},
        {"定義ファイルが読めません(C:\\KOB\\KOB.DEF)", "Cannot read the definition file (C:\\KOB\\KOB.DEF)"},
        {"メニューバッファが一杯です. 51件の項目を表示できません", "The menu buffer is full. 51 entries cannot be shown"},
        {"メニューは100項目までです. 3件の項目を表示できません",
         "A menu holds at most 100 entries. 3 entries cannot be shown"},
        {"メニューは100項目までです. 32767件以上の項目を表示できません",
         "A menu holds at most 100 entries. 32767 or more entries cannot be shown"},
        {"[C:\\LOG\\20261221.LOG]は存在しません. 新規オープンします",
         "[C:\\LOG\\20261221.LOG] does not exist. Opening it as a new file"},
        {"[]は存在しません. 新規オープンします", "[] does not exist. Opening it as a new file"},
        // The path keeps its Japanese, and neither a ']' in it nor a trail
        // byte 5Dh (ソ is 83 5D) ends it early.
        {"[C:\\表\\a]b\\ソ]は存在しません. 新規オープンします",
         "[C:\\表\\a]b\\ソ] does not exist. Opening it as a new file"},
        // The paths of two texts: the first that matches whole is taken.
        {"定義ファイルが読めません([x]は存在しません. 新規オープンします)",
         "Cannot read the definition file ([x]は存在しません. 新規オープンします)"},
    };
    for (const auto& c : cases) EXPECT_EQ(kob_text_in_english(cp932(c.text)), cp932(c.english)) << c.english;
    EXPECT_EQ(kob_text_in_english(kTextMenuBadResult), "Menu: bad result");
}

TEST(KobTextInEnglish, LeavesOtherTextsAsTheyAre) {
    const std::string others[] = {
        "",
        "plain ASCII",
        cp932("メニューバッファが一杯です. x件の項目を表示できません"),  // %d needs digits
        cp932("定義ファイルが読めません"),                              // no "(%s)"
        cp932("[C:\\X]は存在しません. 新規オープンします!"),            // more after the text
        " KOB 0.9   Drive[C] ",
    };
    for (const std::string& text : others) EXPECT_EQ(kob_text_in_english(text), text) << text;
}

}  // namespace
