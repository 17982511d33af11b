// The conversions from 32-bit words, on scripted words.
#include <gtest/gtest.h>
#include <vector>

#include "random/conversions.h"

namespace {

using kx::EmptyWhen;

// A source of scripted words that counts what it gave.
struct Words {
    std::vector<uint32_t> words;
    size_t drawn = 0;
    uint32_t operator()() { return words.at(drawn++); }
};

TEST(Conversions, UnitDoubleIsTheWordTimesTwoToTheMinus32) {
    for (uint32_t b : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 602801999u}) {
        const double d = kx::double_from_bits(kx::unit_double_bits(b)) - 1.0;
        EXPECT_EQ(d, double(b) / 4294967296.0) << b;
    }
    EXPECT_EQ(kx::double_from_bits(kx::unit_double_bits(0x80000000u)) - 1.0, 0.5);
    EXPECT_LT(kx::double_from_bits(kx::unit_double_bits(0xFFFFFFFFu)) - 1.0, 1.0);
}

TEST(Conversions, IRandomByRule) {
    const struct {
        uint32_t b;
        int32_t min, max;
        int32_t top_bit_rule, signed_rule;
    } cases[] = {
        {0x80000000u, 1, 6, 4, 4},
        {0xFFFFFFFFu, 0, 0, 0, 0},
        {0x12345678u, 5, 3, INT32_MIN, INT32_MIN},
        {0xFFFFFFFFu, -1, INT32_MAX, INT32_MIN, INT32_MAX},
        {0u, -1, INT32_MAX, INT32_MIN, -1},
        {0xFFFFFFFFu, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN},  // length 2 by wrap
        {0u, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN},
        {0u, INT32_MIN, -2147483000, INT32_MIN, INT32_MIN},
        {0xFFFFFFFFu, INT32_MIN, -2147483000, -2147483000, -2147483000},
        {0x9ABCDEF0u, INT32_MIN, INT32_MAX, INT32_MIN, int32_t(0x1ABCDEF0)},  // full range: min + b
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.b << " [" << c.min << ", " << c.max << "]");
        EXPECT_EQ(kx::irandom<EmptyWhen::kDifferenceTopBit>(c.b, c.min, c.max), c.top_bit_rule);
        EXPECT_EQ(kx::irandom<EmptyWhen::kMaxBelowMin>(c.b, c.min, c.max), c.signed_rule);
    }
}

TEST(Conversions, IRandomXRejectsOnlyAboveTheLimit) {
    uint32_t length = 0, limit = 0;
    kx::IntervalCache cache{length, limit};
    // Length 3: the limit is 2^32 - (2^32 mod 3) - 1 = 0xFFFFFFFE; the low
    // half of b * 3 is 0xFFFFFFFF for b = 0x55555555.
    Words w{{0x55555555u, 0x80000000u}};
    EXPECT_EQ(kx::irandomx(cache, 0, 2, w), 1);
    EXPECT_EQ(w.drawn, 2u);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(limit, 0xFFFFFFFEu);

    Words none{{}};
    EXPECT_EQ(kx::irandomx(cache, 5, 3, none), INT32_MIN);
    EXPECT_EQ(kx::irandomx(cache, 4, 4, none), 4);
    EXPECT_EQ(none.drawn, 0u);

    // A power of two never rejects; IRandomX(0, 1) is the word's top bit.
    Words top{{0xFFFFFFFFu, 0x7FFFFFFFu}};
    EXPECT_EQ(kx::irandomx(cache, 0, 1, top), 1);
    EXPECT_EQ(kx::irandomx(cache, 0, 1, top), 0);
    EXPECT_EQ(limit, 0xFFFFFFFFu);

    // Length 6: limit 4294967291.
    Words six{{0u}};
    kx::irandomx(cache, 1, 6, six);
    EXPECT_EQ(limit, 4294967291u);

    // A cleared limit beside its length (a seeding raced by another caller)
    // is recomputed, not used to reject nearly every word.
    length = 6;
    limit = 0;
    Words torn{{0x12345678u}};
    EXPECT_EQ(kx::irandomx(cache, 1, 6, torn), int32_t(1 + ((uint64_t(0x12345678u) * 6) >> 32)));
    EXPECT_EQ(limit, 4294967291u);

    // The full range takes one word as it is.
    Words full{{0x9ABCDEF0u}};
    EXPECT_EQ(kx::irandomx(cache, INT32_MIN, INT32_MAX, full), int32_t(0x1ABCDEF0));
    EXPECT_EQ(full.drawn, 1u);
}

}  // namespace
