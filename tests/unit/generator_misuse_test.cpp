// Unserialised use, which the header leaves to the callers to avoid: a
// record torn by a seeding that another thread runs meanwhile.  Its values
// are no stream of the generator, but no draw may leave the record, fault
// on a misaligned vector load, or return a double outside [0, 1) or an
// interval integer outside [min, max].
#include <gtest/gtest.h>
#include <stdint.h>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "korvan.h"
#include "random/mersenne.h"
#include "random/mother.h"
#include "random/sfmt.h"
#include "support/emulation.h"
#include "unit/generator_paths.h"

namespace {

using kxtest::GeneratorPath;
constexpr auto kBoth = kx::Paths::kBoth;

class TornRecord : public ::testing::TestWithParam<GeneratorPath> {
  protected:
    int32_t level() const { return GetParam().level; }
};

INSTANTIATE_TEST_SUITE_P(Paths, TornRecord, ::testing::ValuesIn(kxtest::runnable_generator_paths()),
                         kxtest::GeneratorPathName());

// Draws a mix from a record in every call and checks each value's range.
template <typename Real, typename Interval>
void expect_in_range(Real real, Interval interval, int draws) {
    for (int n = 0; n < draws; ++n) {
        const double d = real();
        ASSERT_GE(d, 0.0) << n;
        ASSERT_LT(d, 1.0) << n;
        const int32_t v = interval();
        ASSERT_GE(v, -3) << n;
        ASSERT_LE(v, 9) << n;
    }
}

// The fields a seeding clears or a draw on the other path leaves, in the
// combinations a race can show: state and buffer indices anywhere, the
// path flipped, the 1.0 cleared under live words, the double buffer cleared
// or holding a stale value.
TEST_P(TornRecord, Mersenne) {
    const struct {
        uint32_t state_index, buffer_index;
        int32_t level;  // -1: the seeded one
        double one, dbl;
    } cases[] = {
        {1, 4, -1, 1.0, 1.5},           {623, 0, -1, 1.0, 1.5}, {625, 3, -1, 1.0, 1.5},
        {0xFFFFFFFFu, 7, -1, 1.0, 1.5}, {2, 2, 0, 1.0, 1.5},    {5, 3, kx::kLevelSse2, 1.0, 1.5},
        {100, 1, -1, 0.0, 1.5},         {100, 1, -1, 1.0, 0.0}, {100, 1, -1, 0.0, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "state index " << c.state_index << ", buffer index " << c.buffer_index
                                          << ", level " << c.level << ", one " << c.one << ", dbl " << c.dbl);
        if (c.level >= kx::kLevelSse2 && InstructionSet() < kx::kLevelSse2) continue;
        kxtest::RecordInBuffer<kx::MersenneState> t(level(), 3);
        kx::mersenne_init<kBoth>(t.record(), 77, level());
        kx::MersenneState &r = t.state();
        r.state_index = c.state_index;
        r.buffer_index = c.buffer_index;
        if (c.level >= 0) r.level = c.level;
        r.one[0] = r.one[1] = c.one;
        for (double &d : r.dbl) d = c.dbl;
        expect_in_range([&] { return kx::mersenne_double<kBoth>(t.record()); },
                        [&] { return kx::mersenne_irandomx<kBoth>(t.record(), -3, 9); }, 1500);
        // Put back on its own path, the record keeps drawing.
        r.level = level();
        expect_in_range([&] { return kx::mersenne_double<kBoth>(t.record()); },
                        [&] { return kx::mersenne_irandom<kBoth>(t.record(), -3, 9); }, 1500);
    }
}

TEST_P(TornRecord, Mother) {
    for (double one : {0.0, 1.0}) {
        kxtest::RecordInBuffer<kx::MotherState> m(level(), 5);
        kx::mother_init<kBoth>(m.record(), 5, level());
        m.state().one = one;
        m.state().newest = 7.0;
        expect_in_range([&] { return kx::mother_double<kBoth>(m.record()); },
                        [&] { return kx::mother_irandom<kBoth>(m.record(), -3, 9); }, 500);
    }
}

TEST_P(TornRecord, Sfmt) {
    for (uint32_t position : {1404u, 1408u, 1412u, 0xFFFFFFFCu})
        for (double one : {0.0, 1.0})
            for (int32_t combine : {0, 1}) {
                SCOPED_TRACE(::testing::Message() << "position " << position << ", one " << one);
                std::vector<uint8_t> block(kx::kSfmtBlockBytes + 16);
                kx::sfmt_seed<kBoth>(block.data() + 1, kx::kSfmtBlockBytes, 8, combine, level());
                kx::SfmtRecord &r = kx::sfmt_record(block.data() + 1);
                r.position = position;
                r.one = one;
                r.interval_length = 13;  // a length the limit is not for
                r.interval_limit = 0;
                expect_in_range([&] { return kx::sfmt_double<kBoth>(block.data() + 1); },
                                [&] { return kx::sfmt_irandomx<kBoth>(block.data() + 1, -3, 9); }, 800);
            }
}

// The exports themselves, raced: one thread reseeds every generator while
// another draws from them.  (A caller's error; the values are garbage.)
TEST(GeneratorMisuse, ReseedingWhileDrawingStaysInRange) {
    std::atomic<bool> stop{false};
    std::thread seeder([&] {
        for (uint32_t s = 0; !stop.load(std::memory_order_relaxed); ++s) {
            MersenneRandomInitD(s);
            MotherRandomInitD(s);
            SFMTgenRandomInitD(s, int32_t(s & 1));
        }
    });
    const int draws = int(kxtest::iterations(300000));
    bool in_range = true;
    for (int n = 0; n < draws && in_range; ++n) {
        const double d[3] = {MersenneRandomD(), MotherRandomD(), SFMTgenRandomD()};
        const int32_t v[3] = {MersenneIRandomXD(-3, 9), MotherIRandomD(-3, 9), SFMTgenIRandomXD(-3, 9)};
        for (double x : d) in_range &= x >= 0.0 && x < 1.0;
        for (int32_t x : v) in_range &= x >= -3 && x <= 9;
    }
    stop = true;
    seeder.join();
    EXPECT_TRUE(in_range);
    // Serialised again, every instance is its generator once more.
    kxtest::RecordBytes<kx::MersenneState> mt;
    kxtest::RecordBytes<kx::MotherState> mo;
    std::vector<uint8_t> sf(kx::kSfmtBlockBytes);
    MersenneRandomInitD(3);
    kx::mersenne_init(mt.at(0), 3, kx::seeding_level());
    MotherRandomInitD(3);
    kx::mother_init(mo.at(0), 3, kx::seeding_level());
    SFMTgenRandomInitD(3, 1);
    kx::sfmt_seed(sf.data(), kx::kSfmtBlockBytes, 3, 1, kx::seeding_level());
    for (int n = 0; n < 2000; ++n) {
        ASSERT_EQ(MersenneBRandomD(), kx::mersenne_bits(mt.at(0)));
        ASSERT_EQ(MotherBRandomD(), kx::mother_bits(mo.at(0)));
        ASSERT_EQ(SFMTgenBRandomD(), kx::sfmt_next(sf.data()));
    }
}

}  // namespace
