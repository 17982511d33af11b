// The Mother generator on both paths, against its published values and a
// plain multiply-with-carry reference.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>

#include "korvan.h"
#include "random/mother.h"
#include "support/emulation.h"
#include "unit/generator_paths.h"

namespace {

using kxtest::GeneratorPath;
// With this template argument the path is picked at run time by the record's level, so one build
// can exercise both.
constexpr auto kBoth = kx::Paths::kBoth;
// 2^32 is a power of two, so scaling a 32-bit word by it is exact in a double and the tests can
// compare with ==.
constexpr double kTwo32 = 4294967296.0;

// The published first outputs, the same on both paths, in both builds and
// through the exports.
constexpr kxtest::PublishedStart kPublished = {
    {1445749771u, 2509506533u, 1448685498u}, 0.3366148497443646, 33, {3672204162u, 2131177473u, 2518281962u}};

// The recurrence as written down, in 64-bit arithmetic.
struct ReferenceMother {
    uint32_t x[4];  // oldest first
    // The high half of the last sum, added into the next one.
    uint32_t carry;

    explicit ReferenceMother(uint32_t seed) {
        uint32_t s = seed;
        // Fills newest to oldest, then the carry, modulo 2^32. Seed 0 gives x[3] = 0 - 1 =
        // 4294967295, then x[2] = 4294967296 - 29943829 - 1 = 4265023466.
        for (uint32_t *field : {&x[3], &x[2], &x[1], &x[0], &carry}) *field = s = s * 29943829u - 1;
        // These 20 outputs are dropped, so the first step() a test makes is the 21st.
        for (int k = 0; k < 20; ++k) step();
    }
    uint32_t step() {
        // The multipliers add up to 2111119494, so even with all words and the carry at their
        // maximum the sum fits in 64 bits and the new carry stays below 2^31.
        const uint64_t t = 2111111111ull * x[0] + 1492ull * x[1] + 1776ull * x[2] + 5115ull * x[3] + carry;
        // Saved before the shift overwrites it: the result is the word made one step earlier, and
        // the word made now comes out on the next call.
        const uint32_t w = x[3];
        x[0] = x[1], x[1] = x[2], x[2] = x[3], x[3] = uint32_t(t);
        carry = uint32_t(t >> 32);
        return w;
    }
};

// Gives the record-based functions the same member names as ExportedMother, so both can go through
// expect_published_start.
class Mother : public kxtest::RecordInBuffer<kx::MotherState> {
  public:
    using RecordInBuffer::RecordInBuffer;

    void seed(uint32_t s) { kx::mother_init<kBoth>(record_, s, level_); }
    uint32_t bits() { return kx::mother_bits<kBoth>(record_); }
    double real() { return kx::mother_double<kBoth>(record_); }
    int32_t irandom(int32_t min, int32_t max) { return kx::mother_irandom<kBoth>(record_, min, max); }
};

class MotherPath : public ::testing::TestWithParam<GeneratorPath> {
  protected:
    int32_t level() const { return GetParam().level; }
};

INSTANTIATE_TEST_SUITE_P(Paths, MotherPath, ::testing::ValuesIn(kxtest::runnable_generator_paths()),
                         kxtest::GeneratorPathName());

TEST_P(MotherPath, PublishedValues) {
    Mother m(level());
    // Reset leaves the raw seeding in the record, without the 20 warm-up steps, so the seed words
    // can be checked directly.
    kx::mother_reset(m.state(), 0);
    const auto &s = m.state();
    EXPECT_EQ(s.x[3], 4294967295u);
    EXPECT_EQ(s.x[2], 4265023466u);
    EXPECT_EQ(s.x[1], 1627457073u);
    EXPECT_EQ(s.x[0], 3925469700u);
    EXPECT_EQ(s.carry, 2226377299u);
    // Reset is given no level, so the path has to be set by hand before the first step.
    m.state().level = level();
    // A step returns the newest word and makes the next one.
    for (uint32_t made : {227582056u, 2404959995u, 4215567678u}) {
        m.bits();
        EXPECT_EQ(s.x[3], made);
    }

    kxtest::expect_published_start(m, kPublished);
}

// Many seeds, long streams, every output function in a fixed mix.
TEST_P(MotherPath, FollowsTheReferenceInAnyMixOfCalls) {
    // A fixed seed repeats the same list of test seeds on every run.
    std::mt19937 pick(11);
    const unsigned seeds = kxtest::iterations(200);
    for (unsigned k = 0; k < seeds; ++k) {
        const uint32_t seed = k < 3 ? uint32_t(k) - 1 : pick();  // 0xFFFFFFFF, 0, 1, then any
        SCOPED_TRACE(seed);
        ReferenceMother ref(seed);
        Mother m(level());
        m.seed(seed);
        for (int n = 0; n < 1000; ++n) {
            // One reference step per call, whichever function is used: an output function that
            // took no word or two would break the next comparison.
            const uint32_t b = ref.step();
            switch (n % 3) {
            case 0: ASSERT_EQ(m.bits(), b); break;
            case 1: ASSERT_EQ(m.real() * kTwo32, double(b)); break;
            // The interval has 15 values, and the high half of b * 15 picks one: b = 0x80000000
            // gives 7, so the result is 0.
            case 2: ASSERT_EQ(m.irandom(-7, 7), int32_t(-7 + ((uint64_t(b) * 15) >> 32))); break;
            }
        }
        ASSERT_LT(m.state().carry, 0x80000000u);
    }
}

TEST_P(MotherPath, DoubleIsTheWordTimesTwoToTheMinus32) {
    Mother a(level()), b(level());
    a.seed(42);
    b.seed(42);
    for (int n = 0; n < 2000; ++n) {
        const double d = a.real();
        ASSERT_EQ(d * kTwo32, double(b.bits()));
        ASSERT_GE(d, 0.0);
        // The largest word, 2^32 - 1, gives exactly this bound, so 1.0 is not reached.
        ASSERT_LE(d, 1.0 - 1.0 / kTwo32);
    }
}

TEST_P(MotherPath, IntervalEdgesConsumeOneStep) {
    Mother m(level()), twin(level());
    m.seed(9);
    twin.seed(9);
    // The expected values follow from the length max - min + 1, wrapped to 32 bits and read as
    // signed. Zero or less gives INT32_MIN: 5 to 3 has length -1, and -1 to INT32_MAX wraps
    // negative. INT32_MAX to INT32_MIN wraps to length 2, so the top bit of b chooses between the
    // two ends.
    const struct {
        int32_t min, max;
        int32_t (*expected)(uint32_t b);
    } cases[] = {
        {5, 3, [](uint32_t) { return INT32_MIN; }},
        {-1, INT32_MAX, [](uint32_t) { return INT32_MIN; }},
        {0, 0, [](uint32_t) { return 0; }},
        {INT32_MAX, INT32_MIN, [](uint32_t b) { return b >> 31 ? INT32_MIN : INT32_MAX; }},
        {INT32_MIN, -2147483000, [](uint32_t b) { return int32_t(0x80000000u + uint32_t((uint64_t(b) * 649) >> 32)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << "]");
        for (int rep = 0; rep < 50; ++rep) {
            // The twin steps even where the expected value ignores b, which keeps the two streams
            // level for the check below.
            EXPECT_EQ(m.irandom(c.min, c.max), c.expected(twin.bits()));
            ASSERT_EQ(m.bits(), twin.bits());
        }
    }
}

TEST_P(MotherPath, ReseedingRestartsFromAClearedRecord) {
    Mother fresh(level()), used(level());
    fresh.seed(1234);
    used.seed(99);
    for (int n = 0; n < 500; ++n) used.real();
    used.state().scratch = 0xFFFFFFFF;  // the field no step reads
    used.seed(1234);
    // Compares the whole record, so a field left over from the 500 steps, or the scratch value,
    // would show.
    EXPECT_EQ(std::memcmp(&used.state(), &fresh.state(), sizeof(kx::MotherState)), 0);
    for (int n = 0; n < 100; ++n) ASSERT_EQ(used.bits(), fresh.bits());
}

TEST(MotherPaths, AgreeOnEveryField) {
    if (InstructionSet() < kx::kLevelSse2) GTEST_SKIP() << "no SSE2 path here";
    Mother scalar(0), sse2(kx::kLevelSse2);
    scalar.seed(2025);
    sse2.seed(2025);
    for (int n = 0; n < 1000; ++n) {
        ASSERT_EQ(scalar.bits(), sse2.bits());
        const auto &a = scalar.state(), &b = sse2.state();
        ASSERT_EQ(std::memcmp(a.x, b.x, 16), 0);
        ASSERT_EQ(a.carry, b.carry);
        ASSERT_EQ(std::memcmp(&a.newest, &b.newest, 8), 0);
        ASSERT_EQ(a.zero, 0u);
        ASSERT_EQ(b.zero, 0u);
    }
}

TEST_P(MotherPath, EveryMisalignmentGivesTheSameStream) {
    ReferenceMother ref(31);
    std::vector<uint32_t> words(200);
    for (auto &w : words) w = ref.step();
    for (size_t offset = 0; offset < 16; ++offset) {
        SCOPED_TRACE(offset);
        Mother m(level(), offset);
        m.expect_inside_buffer();
        // The four words must land on a 16-byte boundary whatever the offset of the buffer.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(m.state().x) % 16, 0u);
        m.seed(31);
        for (uint32_t w : words) ASSERT_EQ(m.bits(), w);
    }
}

// All zero, as the instance is at load: factors zero, so every step makes
// 0 with carry 0; the double is 0.0 and every interval gives its min.
TEST_P(MotherPath, UnseededRecordGivesZeros) {
    Mother m(level());
    // No seeding has stored a level here, and setting it is the only change to the zeroed record.
    m.state().level = level();
    for (int n = 0; n < 100; ++n) {
        ASSERT_EQ(m.bits(), 0u);
        ASSERT_EQ(m.real(), 0.0);
        ASSERT_EQ(m.irandom(-5, 5), -5);
    }
}

TEST(MotherBuildPaths, UnseededRecordGivesZeros) {
    kxtest::RecordBytes<kx::MotherState> bytes;
    for (int n = 0; n < 100; ++n) {
        ASSERT_EQ(kx::mother_bits(bytes.at(0)), 0u);
        ASSERT_EQ(kx::mother_double(bytes.at(0)), 0.0);
        ASSERT_EQ(kx::mother_irandom(bytes.at(0), 10, 20), 10);
    }
}

// The exports take no record, so the state is the library's own and carries over between calls
// until the next seed().
struct ExportedMother {
    void seed(uint32_t s) { MotherRandomInitD(s); }
    uint32_t bits() { return MotherBRandomD(); }
    double real() { return MotherRandomD(); }
    int32_t irandom(int32_t min, int32_t max) { return MotherIRandomD(min, max); }
};

TEST(MotherExports, PublishedValues) {
    ExportedMother m;
    kxtest::expect_published_start(m, kPublished);
    // Empty intervals still take their word.
    m.seed(0);
    m.bits();
    m.bits();
    EXPECT_EQ(m.irandom(5, 3), INT32_MIN);
    m.seed(1);
    m.bits();
    EXPECT_EQ(m.irandom(-1, INT32_MAX), INT32_MIN);
    // bits() took word 0 and the empty interval word 1, so this is word 2, 2518281962.
    EXPECT_EQ(m.bits(), kPublished.words_after_1[2]);
}

}  // namespace
