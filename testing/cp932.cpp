/*
 * Converts whole test strings between UTF-8 and CP932 with iconv, and fails the running test when
 * a text does not convert completely and reversibly.
 */
#include "testing/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

std::string convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(reinterpret_cast<iconv_t>(-1), cd);
    std::string src = in;
    // Halfwidth katakana is the widest growth: one CP932 byte becomes three in UTF-8.
    std::string out(in.size() * 3 + 4, '\0');
    char* s = src.data();
    size_t s_left = src.size();
    char* d = out.data();
    size_t d_left = out.size();
    size_t r = iconv(cd, &s, &s_left, &d, &d_left);
    iconv_close(cd);
    // A result above 0 counts irreversible conversions, so a substituted character fails too.
    EXPECT_EQ(0u, r) << "cannot convert " << in << " from " << from;
    out.resize(out.size() - d_left);
    return out;
}

}  // namespace

std::string cp932(const std::string& utf8_text) { return convert("CP932", "UTF-8", utf8_text); }

std::string utf8(const std::string& cp932_bytes) {
    return convert("UTF-8", "CP932", cp932_bytes);
}
