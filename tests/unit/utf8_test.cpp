// strcount_UTF8 in every variant the processor runs, against a plain count.
#include <gtest/gtest.h>
#include <string>

#include "korvan.h"
#include "strings/strings.h"
#include "support/emulation.h"
#include "support/guard_page.h"
#include "support/placement.h"
#include "support/random_strings.h"
#include "support/reference.h"
#include "support/test_seed.h"
#include "support/variant_test.h"
#include "support/variants.h"

namespace {

using Utf8Variant = kx::Variant<kx::Utf8CountFn>;

size_t reference(const std::string &s) { return kxtest::plain_utf8_count(s.c_str()); }

class Utf8Count : public kxtest::VariantTest<Utf8Variant> {
  protected:
    // ASSERT_EQ returns only from this helper, so a mismatch skips the remaining placements of s
    // while the caller goes on to its next case.
    void expect_count(const std::string &s, size_t expected) {
        for (uint32_t choice = 0; choice < kxtest::kPlacements; ++choice)
            ASSERT_EQ(GetParam().fn(kxtest::place(pages_, s, choice)), expected) << "choice=" << choice;
    }

    kxtest::GuardedPages pages_;
};

TEST_P(Utf8Count, EdgeCases) {
    std::string euros, four_byte;
    // Six 3-byte sequences make 18 bytes, the last at indexes 15 to 17. With "a" in front they
    // start at 1, 4, 7, 10, 13 and 16, so none crosses.
    for (int i = 0; i < 6; ++i) euros += "\xe2\x82\xac";  // one sequence crosses index 16
    // The starts are multiples of 4, so none crosses index 16 or 32; behind "ab" the sequences at
    // 14 and 30 do.
    for (int i = 0; i < 9; ++i) four_byte += "\xf0\x9f\x98\x80";
    // Every byte outside 0x80 to 0xBF counts, valid or not: "\xc0\xc1\xf5\xff" gives 4, and a lone
    // continuation byte gives 0.
    const struct {
        std::string s;
        size_t expected;
    } cases[] = {
        {"", 0},
        {"h\xc3\xa9llo", 5},
        {"\xe2\x82\xac", 1},
        {"\xf0\x9f\x98\x80", 1},
        {"\x80\xbf", 0},
        {"\xc0\xc1\xf5\xff", 4},
        {"\x7f\x01\xc0\xbf\x80", 3},
        {std::string(16, 'a'), 16},
        {std::string(16, '\x80'), 0},
        {std::string(33, '\xbf') + "a", 1},
        {euros, 6},
        {"a" + euros, 7},
        {four_byte, 9},
        {"ab" + four_byte, 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.s);
        // Checks the reference against counts worked out by hand, since the random test relies on
        // it.
        ASSERT_EQ(reference(c.s), c.expected);
        expect_count(c.s, c.expected);
    }
    // Bytes after the terminator count for nothing.
    const char s[] = {'a', 0, 'b', 'c', 0};
    // Counting on past the terminator would add 'b' and 'c' and give 3.
    EXPECT_EQ(GetParam().fn(s), 1u);
}

// Well-formed text, whose count is its number of characters, and byte soup
// from small alphabets with many continuation and lead bytes.
TEST_P(Utf8Count, MatchesReferenceAgainstGuardPage) {
    kxtest::GuardedPages pages;
    KXTEST_SEED(seed, 8);
    kxtest::StringMaker maker(seed);
    const unsigned rounds = kxtest::iterations(30000);
    for (unsigned n = 0; n < rounds; ++n) {
        size_t chars = 0;
        const std::string s = n % 2 ? maker.make_utf8(24, chars) : maker.make(80);
        if (n % 2) {
            ASSERT_EQ(reference(s), chars);
        }
        // Placements and strings draw from the same maker, so an added or removed draw changes the
        // later rounds of a given seed.
        ASSERT_EQ(GetParam().fn(kxtest::place(pages, s, maker.next())), reference(s)) << "n=" << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, Utf8Count, ::testing::ValuesIn(kxtest::listed(kx::count_utf8_variants)),
                         kxtest::VariantName());

}  // namespace
