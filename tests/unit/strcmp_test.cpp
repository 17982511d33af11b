// Kx_strcmp and Kx_stricmp in every variant the processor runs.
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

using StrcmpVariant = kx::Variant<kx::StrcmpFn>;

class Strcmp : public kxtest::VariantTest<StrcmpVariant> {};

struct Pair {
    std::string a, b;
    int32_t expected;
};

TEST_P(Strcmp, EdgeCases) {
    const std::string sixteen = "0123456789abcdef";
    const Pair cases[] = {
        {"", "", 0},
        {"", "a", -97},
        {"a", "", 97},
        {sixteen, sixteen, 0},
        {sixteen, sixteen + "x", -120},
        {sixteen + "x", sixteen, 120},
        {sixteen + sixteen + "a", sixteen + sixteen + "b", -1},
        {"\xff", "\x01", 254},
        {"abc", "abd", -1},
        {"a", "B", 31},
    };
    for (const Pair &c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(GetParam().fn(c.a.c_str(), c.b.c_str()), c.expected);
    }
    // Bytes after a common terminator do not count.
    const char x[] = {'a', 'b', 0, 'x'}, y[] = {'a', 'b', 0, 'y'};
    EXPECT_EQ(GetParam().fn(x, y), 0);
}

// Random pairs placed right before a guard page and at every small offset,
// including across a page boundary into a readable page.
TEST_P(Strcmp, MatchesReferenceAgainstGuardPage) {
    kxtest::GuardedPages pa, pb;
    KXTEST_SEED(seed, 1234);
    kxtest::StringMaker maker(seed);
    const unsigned rounds = kxtest::iterations(20000);
    for (unsigned n = 0; n < rounds; ++n) {
        const std::string a = maker.make(70);
        const std::string b = maker.variation(a);
        const int32_t expected = kxtest::plain_strcmp(a.c_str(), b.c_str());
        const unsigned where = n % 3;
        const size_t offset_a = maker.next() % kxtest::kWidestBlock, offset_b = maker.next() % kxtest::kWidestBlock;
        const char *x = kxtest::place(pa, a, uint32_t(where + 3 * offset_a));
        const char *y = kxtest::place(pb, b, uint32_t(where + 3 * offset_b));
        ASSERT_EQ(GetParam().fn(x, y), expected) << "a=" << a << " b=" << b << " where=" << where;
    }
}

// The first blocks, which the wide variants answer before any loop (up to
// 95 bytes), and the page test before them, at every length up to 130 and
// with a difference at every offset: both strings far from a page end
// (at every alignment modulo 64), both ending right before the guard page,
// and one of them starting where its first 96 bytes just fit before the
// end of its page or just run into the next, readable one.  With flip, b's
// letters are a's in the other case besides, which the folding comparison
// takes for equal.
void check_first_blocks(kx::StrcmpFn fn, int32_t (*reference)(const char *, const char *), bool flip) {
    kxtest::GuardedPages pa, pb;
    const size_t page = size_t(pa.end() - pa.begin()) / 2;
    constexpr size_t kEnd = ~size_t(0);  // right before the guard page
    const auto put = [](const kxtest::GuardedPages &g, size_t at, const std::string &s) {
        return at == kEnd ? g.place_at_end(s) : g.place_at(at, s);
    };
    const auto other_case = [flip](std::string s) {
        for (char &c : s)
            if (flip && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) c = char(c ^ 0x20);
        return s;
    };
    std::string letters;
    for (unsigned i = 0; i < 131; ++i)
        letters += "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,"[i * 7 % 65];
    const std::string longest = letters.substr(0, 130);
    for (size_t n = 0; n <= 130; ++n) {
        const std::string a = letters.substr(0, n);
        std::string last = a, inside = longest;
        if (n) last[n - 1] = char(last[n - 1] ^ 0x20);
        if (n < 130) inside[n] = n % 2 ? '\x01' : '\xfe';
        const struct {
            std::string a, b;
        } pairs[] = {{a, other_case(a)},    {a, other_case(a) + "x"},      {a + "x", other_case(a)},
                     {a, other_case(last)}, {longest, other_case(inside)}, {inside, other_case(longest)}};
        const size_t far_a = n % 64, far_b = n * 7 % 64;
        const size_t places[][2] = {{far_a, far_b},     {kEnd, kEnd},       {page - 96, far_b},
                                    {page - 95, far_b}, {far_a, page - 96}, {far_a, page - 95}};
        for (const auto &p : pairs) {
            const int32_t expected = reference(p.a.c_str(), p.b.c_str());
            for (const auto &at : places)
                ASSERT_EQ(fn(put(pa, at[0], p.a), put(pb, at[1], p.b)), expected)
                    << "a=" << p.a << " b=" << p.b << " at " << at[0] << ", " << at[1];
        }
    }
}

TEST_P(Strcmp, FirstBlocksAtEveryPlace) { check_first_blocks(GetParam().fn, kxtest::plain_strcmp, false); }

INSTANTIATE_TEST_SUITE_P(Variants, Strcmp, ::testing::ValuesIn(kxtest::listed(kx::strcmp_variants)),
                         kxtest::VariantName());

class Stricmp : public kxtest::VariantTest<StrcmpVariant> {};

TEST_P(Stricmp, EdgeCases) {
    const Pair cases[] = {
        {"", "", 0},           {"HeLLo", "hello", 0}, {"a", "B", -1},        {"Z", "_", 27},
        {"abc", "ABCD", -100}, {"a", "a ", -32},      {"\xc4", "\xe4", -32}, {std::string(1, '\0'), " ", -32},
        {"@", "`", -32},       {"[", "{", -32},
    };
    for (const Pair &c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(GetParam().fn(c.a.c_str(), c.b.c_str()), c.expected);
    }
    EXPECT_EQ(Kx_strcmp("Z", "_"), -5);
}

TEST_P(Stricmp, MatchesReferenceAgainstGuardPage) {
    kxtest::GuardedPages pa, pb;
    KXTEST_SEED(seed, 99);
    kxtest::StringMaker maker(seed);
    for (unsigned n = 0; n < kxtest::iterations(20000); ++n) {
        const std::string a = maker.make(40);
        std::string b = maker.variation(a);
        for (char &c : b)
            if (maker.next() % 2 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) c ^= 0x20;
        ASSERT_EQ(GetParam().fn(pa.place_at_end(a), pb.place_at_end(b)), kxtest::plain_stricmp(a.c_str(), b.c_str()))
            << "a=" << a << " b=" << b;
    }
}

TEST_P(Stricmp, FirstBlocksAtEveryPlace) {
    check_first_blocks(GetParam().fn, kxtest::plain_stricmp, false);
    check_first_blocks(GetParam().fn, kxtest::plain_stricmp, true);
}

INSTANTIATE_TEST_SUITE_P(Variants, Stricmp, ::testing::ValuesIn(kxtest::listed(kx::stricmp_variants)),
                         kxtest::VariantName());

// Every pair of byte values (x, y), after a common prefix whose length puts
// the pair at the start, the middle and the end of a 16-, a 32- and a
// 64-byte block, and a following byte so that equal pairs compare what
// comes after.  The strings end right before the guard page.  b's prefix is
// a's, or for the folding compare a's in the other case (and so is b's
// fill).  Past the first four blocks the pair is in the scan's loop: in its
// last blocks, and, with a few blocks after it, in one of its rounds of
// four (150 and 203 for 32-byte blocks, 300 and 511 for 64-byte ones).
// One test per tier.
class BytePairs : public kxtest::TierTest {
  protected:
    template <typename Fn, size_t N>
    void check_every_byte_pair(const kx::Variant<Fn> (&list)[N], int32_t (*reference)(const char *, const char *),
                               char b_prefix) {
        kxtest::GuardedPages pa, pb;
        const struct {
            size_t prefix, fill;
        } places[] = {{0, 0},  {7, 0},   {15, 0},  {16, 0},    {31, 0},    {32, 0},  {47, 0},    {63, 0},
                      {64, 0}, {100, 0}, {150, 0}, {150, 160}, {203, 160}, {300, 0}, {300, 330}, {511, 330}};
        for (const auto [prefix, fill] : places) {
            std::string a(prefix, 'k'), b(prefix, b_prefix);
            a.append(1, 'x').append(fill, 'm').append(1, 'y');
            b.append(1, 'x').append(fill, char('m' ^ 'k' ^ b_prefix)).append(1, 'z');
            for (unsigned x = 0; x < 256; ++x)
                for (unsigned y = 0; y < 256; ++y) {
                    a[prefix] = char(x), b[prefix] = char(y);
                    const char *s = pa.place_at_end(a), *t = pb.place_at_end(b);
                    const int32_t expected = reference(s, t);
                    each_variant(list, [&](auto fn, const char *name) {
                        ASSERT_EQ(fn(s, t), expected)
                            << name << " prefix " << prefix << " fill " << fill << " bytes " << x << ", " << y;
                    });
                }
        }
    }
};

TEST_P(BytePairs, Strcmp) { check_every_byte_pair(kx::strcmp_variants, kxtest::plain_strcmp, 'k'); }
TEST_P(BytePairs, Stricmp) { check_every_byte_pair(kx::stricmp_variants, kxtest::plain_stricmp, 'K'); }

INSTANTIATE_TEST_SUITE_P(Tiers, BytePairs, ::testing::ValuesIn(kxtest::tiers()), kxtest::TierName());

}  // namespace
