// The plain references the string tests check against, themselves checked
// against the C library's functions (in the "C" locale, where strcasecmp
// folds A to Z only), so a fault in a reference cannot hide the same fault
// in a variant.
#include <gtest/gtest.h>
#include <strings.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/emulation.h"
#include "support/random_strings.h"
#include "support/reference.h"
#include "support/test_seed.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// msvcrt's strcasecmp (_stricmp) compares the bytes above 0x7F as signed
// chars, so on Windows plain_stricmp is checked on Linux only.
#if defined(_WIN32)
constexpr bool kStrcasecmpIsOracle = false;
#else
constexpr bool kStrcasecmpIsOracle = true;
#endif

TEST(PlainReferences, AgreeWithTheCLibrary) {
    if (!kStrcasecmpIsOracle)
        std::printf("plain_stricmp not compared: msvcrt's strcasecmp orders bytes above 0x7F as signed\n");
    KXTEST_SEED(seed, 31);
    kxtest::StringMaker maker(seed);
    const unsigned rounds = kxtest::iterations(20000);
    for (unsigned n = 0; n < rounds; ++n) {
        const std::string &alpha = maker.alphabet();
        const std::string a = maker.make(60, alpha);
        const std::string b = n % 2 ? maker.variation(a) : maker.make(n % 4 ? 6 : 30, alpha);
        const char *x = a.c_str(), *y = b.c_str();
        SCOPED_TRACE("a=" + a + " b=" + b);
        ASSERT_EQ(sign(kxtest::plain_strcmp(x, y)), sign(std::strcmp(x, y)));
        if (kStrcasecmpIsOracle) {
            ASSERT_EQ(sign(kxtest::plain_stricmp(x, y)), sign(strcasecmp(x, y)));
        }
        const char *found = std::strstr(x, y);
        ASSERT_EQ(kxtest::plain_strstr(x, y), found ? size_t(found - x) : kxtest::kNotFound);
        ASSERT_EQ(kxtest::plain_strspn(x, y), std::strspn(x, y));
        ASSERT_EQ(kxtest::plain_strcspn(x, y), std::strcspn(x, y));
        size_t count = 0;
        for (char c : a) count += std::strchr(y, c) != nullptr;
        ASSERT_EQ(kxtest::plain_count_in_set(x, y), count);
    }
}

// Exact values where the C library only gives a sign, and the conversions
// and the count on every byte value.
TEST(PlainReferences, ExactValues) {
    EXPECT_EQ(kxtest::plain_strcmp("\xff", "\x01"), 254);
    EXPECT_EQ(kxtest::plain_strcmp("ab", "abc"), -'c');
    EXPECT_EQ(kxtest::plain_stricmp("Z", "_"), 27);
    EXPECT_EQ(kxtest::plain_stricmp("\xc4", "\xe4"), -32);
    EXPECT_EQ(kxtest::plain_strstr("", ""), 0u);
    EXPECT_EQ(kxtest::plain_strstr("ab", ""), 0u);
    EXPECT_EQ(kxtest::plain_strstr("", "a"), kxtest::kNotFound);
    EXPECT_EQ(kxtest::plain_strstr("aab", "ab"), 1u);
    for (int c = 1; c < 256; ++c) {
        const std::string s(1, char(c));
        const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
        EXPECT_EQ(kxtest::plain_lower(s), std::string(1, char(upper ? c + 32 : c))) << c;
        EXPECT_EQ(kxtest::plain_upper(s), std::string(1, char(lower ? c - 32 : c))) << c;
        EXPECT_EQ(kxtest::plain_case(s, true), kxtest::plain_upper(s));
        EXPECT_EQ(kxtest::plain_case(s, false), kxtest::plain_lower(s));
        EXPECT_EQ(kxtest::plain_utf8_count(s.c_str()), c < 0x80 || c > 0xBF ? 1u : 0u) << c;
    }
    size_t chars = 0;
    KXTEST_SEED(seed, 3);
    kxtest::StringMaker maker(seed);
    for (int n = 0; n < 200; ++n) {
        const std::string s = maker.make_utf8(30, chars);
        ASSERT_EQ(kxtest::plain_utf8_count(s.c_str()), chars);
    }
}

}  // namespace
