#include "open/date_macros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "testing/test_clock.h"

namespace {

// The stamp of one reading of the clock.
DateStamp stamp_at(const PlatformTime& time) {
    DateStamp stamp;
    date_stamp_of(&time, &stamp);
    return stamp;
}

// path expanded at kTestMonday.
std::string expand(const std::string& path) {
    DateStamp stamp = stamp_at(kTestMonday);
    char out[kEntryPathSize];
    std::fill(std::begin(out), std::end(out), 'x');
    expand_date_macros(path.c_str(), &stamp, out);
    return out;
}

// The stamp's fields, with the unused places shown as '.'.
std::string stamp_fields(const DateStamp& stamp) {
    // The explicit size keeps the NULs between fields, where a plain C-string copy would stop
    // after the year.
    std::string s(stamp.Text, sizeof stamp.Text);
    for (char& c : s) {
        if (c == '\0') c = '.';
    }
    return s;
}

struct ExpandCase {
    std::string Before;
    std::string After;
};

TEST(ExpandDateMacros, ReplacesEachMacroAndDropsOtherEscapes) {
    const std::vector<ExpandCase> cases = {
        {"C:\\LOG\\L$y$m$d.TXT", "C:\\LOG\\L19940307.TXT"},
        {"D:\\T$h$n$c.LOG", "D:\\T090502.LOG"},
        {"A$$yB", "A1994B"},
        {"A$$$mB", "A03B"},
        {"A$xB", "AB"},
        {"A$YB", "AB"},  // the letters are lower case only
        {"100$", "100"},
        {"100$$", "100"},
        {"$", ""},
        {"", ""},
        {"C:\\DOC\\MEMO.TXT", "C:\\DOC\\MEMO.TXT"},
        {"C:\\$y\\*.$m", "C:\\1994\\*.03"},
        {"$y$y$y", "199419941994"},
        {"\x95\x5c$d", "\x95\x5c" "07"},
        // A double-byte character that follows a '$' vanishes whole: 表's
        // second byte is '\\', which must not be left as a separator.
        {"C:\\L$\x95\x5c.TXT", "C:\\L.TXT"},
        {"C:\\$y$\x95\x5c$m", "C:\\199403"},
        {"$\x82\xa0\x82\xa2", "\x82\xa2"},
        // Before a separator or a wildcard only the '$' vanishes.
        {"C:\\DIR$\\F.TXT", "C:\\DIR\\F.TXT"},
        {"C:\\X$*", "C:\\X*"},
        {"C:\\X$?.$d", "C:\\X?.07"},
        {"C:\\X$$*", "C:\\X*"},
        // A lead byte without its second byte goes alone.
        {"A$\x82", "A"},
    };
    for (const ExpandCase& c : cases) {
        EXPECT_EQ(c.After, expand(c.Before)) << c.Before;
    }
}

TEST(ExpandDateMacros, LeavesAPathTooLongToCopyAsItIs) {
    std::string longest = "C:\\" + std::string(kMacroPathSize - 1 - 5, 'A') + "$y";
    EXPECT_EQ(std::string("C:\\") + std::string(kMacroPathSize - 1 - 5, 'A') + "1994",
              expand(longest));
    std::string too_long = longest + "X";
    EXPECT_EQ(too_long, expand(too_long));
}

TEST(ExpandDateMacros, ManyYearMacrosStillFitEntryPath) {
    std::string path;
    while (path.size() + 2 < kMacroPathSize) path += "$y";
    std::string expected;
    for (size_t i = 0; i < path.size() / 2; ++i) expected += "1994";
    EXPECT_EQ(expected, expand(path));
    EXPECT_LT(expected.size(), kEntryPathSize);
}

struct StampCase {
    PlatformTime Time;
    std::string Fields;
};

TEST(DateStampOf, TakesEachFieldFromItsColumn) {
    const std::vector<StampCase> cases = {
        {kTestMonday, "1994.03.07.09.05.02."},
        {{.Year = 2000, .Month = 1, .Day = 1, .Weekday = 6, .Hour = 0, .Minute = 0, .Second = 0},
         "2000.01.01.00.00.00."},
        {{.Year = 2031, .Month = 12, .Day = 31, .Weekday = 3, .Hour = 23, .Minute = 59,
          .Second = 59},
         "2031.12.31.23.59.59."},
    };
    for (const StampCase& c : cases) EXPECT_EQ(c.Fields, stamp_fields(stamp_at(c.Time))) << c.Fields;
}

TEST(DateStampOf, GivesEveryMonthItsNumber) {
    for (uint8_t month = 1; month <= 12; ++month) {
        PlatformTime t = kTestMonday;
        t.Month = month;
        DateStamp stamp = stamp_at(t);
        char expected[3] = {char('0' + month / 10), char('0' + month % 10), '\0'};
        EXPECT_STREQ(expected, stamp.Text + 5) << int(month);
    }
}

TEST(DateStampOf, KeepsFieldsInPlaceWhenTheClockIsOutOfRange) {
    PlatformTime odd{.Year = 12345, .Month = 13, .Day = 131, .Weekday = 9, .Hour = 124,
                     .Minute = 160, .Second = 199};
    // An unknown month has no number; every field keeps its width.
    EXPECT_EQ("2345.00.31.24.60.99.", stamp_fields(stamp_at(odd)));
}

}  // namespace
