/*
 * Runs the text formatter beside the C library's vsnprintf and requires the same text and the same
 * returned length. That comparison covers only texts that fit, since on overflow vsnprintf returns
 * the full length and platform_format returns -1. Overflow is therefore tested separately, against
 * literal results.
 */
#include "platform/format_text.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include "platform/platform.h"

namespace {

// Formats with the C library's formatter, as platform_format() does with KOB's.
int reference_format(char* dst, size_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf(dst, capacity, format, args);
    va_end(args);
    return n;
}

// Formats with both formatters and compares text and result.
template <typename... Args>
void expect_as_printf(const char* format_string, Args... args) {
    char expected[256];
    char got[256];
    int n = reference_format(expected, sizeof expected, format_string, args...);
    // Both buffers hold 256 bytes, so a case must produce at most 255 or the two results differ by
    // design.
    EXPECT_EQ(platform_format(got, sizeof got, format_string, args...), n) << format_string;
    EXPECT_STREQ(got, expected) << format_string;
}

// The conversions KOB's texts use, each written as the C library writes it.
TEST(FormatText, WritesWhatPrintfWrites) {
    expect_as_printf("%s|%d|%c", "abc", 42, 'x');
    expect_as_printf("%c%-32s:%s", ' ', "C:\\DOC\\MEMO.TXT", "memo");
    expect_as_printf(" KOB %-5s Drive[%1c] ,", "0.9", 'C');
    expect_as_printf("%5s]%-2s]", "ab", "abc");
    expect_as_printf("%.3s %.3s %.2d %.2d:%.2d:%.2d %.4d", "Monday", "Mar", 7, 9, 5, 2, 1994);
    // Precision is a minimum that leaves out the sign: 1994 stays whole and -3 becomes "-03".
    expect_as_printf("%.2d|%.2d|%.4d|%.2d", 1994, 7, 94, -3);
    expect_as_printf("%d|%d", -2147483647 - 1, 0);
    // Gives "  -12|12   ||": a zero at precision 0 has no digits.
    expect_as_printf("%5d|%-5d|%.0d|", -12, 12, 0);
    expect_as_printf("100%%");
    expect_as_printf("\x83\x81\x83\x6a\x83\x85\x81[ %s", "\x82\xa0");
}

TEST(FormatText, ReturnsMinusOneAndKeepsWhatFitsWhenTooLong) {
    char buf[6];
    EXPECT_EQ(platform_format(buf, sizeof buf, "%s", "abcdef"), -1);
    EXPECT_STREQ(buf, "abcde");
    // Five bytes and the terminator fill the buffer exactly.
    EXPECT_EQ(platform_format(buf, sizeof buf, "%s", "abcde"), 5);
    EXPECT_EQ(platform_format(buf, sizeof buf, "%s", "abcd"), 4);
    EXPECT_STREQ(buf, "abcd");
    // With capacity 0 not even a terminator is stored.
    EXPECT_EQ(platform_format(buf, 0, "%s", "a"), -1);
}

}  // namespace
