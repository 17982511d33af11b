// The Mersenne Twister on both paths, against numpy's MT19937 streams
// (tests/data/mt19937_vectors.txt, written by tools/mt19937_vectors.py).
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "korvan.h"
#include "random/mersenne.h"
#include "support/emulation.h"
#include "support/guard_page.h"
#include "unit/generator_paths.h"

namespace {

using kxtest::GeneratorPath;
constexpr auto kBoth = kx::Paths::kBoth;
constexpr double kTwo32 = 4294967296.0;

// The published first outputs after seeding from a number, the same on both
// paths, in both builds and through the exports.
constexpr kxtest::PublishedStart kPublished = {
    {602801999u, 3736673711u, 3736996288u}, 0.14035077742300928, 14, {4033523166u, 850839392u, 3343156310u}};

// ---- Reference streams ----------------------------------------------------

struct Reference {
    bool by_array;
    std::vector<uint32_t> seeds;  // one word when seeded from a number
    std::vector<uint32_t> words;  // MT19937 outputs 0, 1, 2, ...
};

std::vector<Reference> read_references() {
    std::vector<Reference> refs;
    std::ifstream in(KORVAN_TEST_DATA "/mt19937_vectors.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind;
        Reference r;
        size_t n = 1;
        fields >> kind;
        r.by_array = kind == "array";
        if (r.by_array) fields >> n;
        r.seeds.resize(n);
        for (auto &s : r.seeds) fields >> s;
        fields >> n;
        r.words.resize(n);
        for (auto &w : r.words) fields >> w;
        if (fields.fail()) return {};
        refs.push_back(std::move(r));
    }
    return refs;
}

const std::vector<Reference> &references() {
    static const std::vector<Reference> refs = read_references();
    return refs;
}

const Reference &number_reference(uint32_t seed) {
    for (const auto &r : references())
        if (!r.by_array && r.seeds[0] == seed) return r;
    static const Reference none{};
    return none;
}

// ---- A record in a caller's buffer, driven through the core operations ----

class Twister : public kxtest::RecordInBuffer<kx::MersenneState> {
  public:
    using RecordInBuffer::RecordInBuffer;

    void seed(uint32_t s) { kx::mersenne_init<kBoth>(record_, s, level_); }
    void seed_array(const uint32_t *seeds, int32_t count) {
        kx::mersenne_init_by_array<kBoth>(record_, seeds, count, level_);
    }
    void seed_array(const std::vector<uint32_t> &seeds) { seed_array(seeds.data(), int32_t(seeds.size())); }
    void set_level(int32_t level) { level_ = level; }

    uint32_t bits() { return kx::mersenne_bits<kBoth>(record_); }
    double real() { return kx::mersenne_double<kBoth>(record_); }
    int32_t irandom(int32_t min, int32_t max) { return kx::mersenne_irandom<kBoth>(record_, min, max); }
    int32_t irandomx(int32_t min, int32_t max) { return kx::mersenne_irandomx<kBoth>(record_, min, max); }

    bool same_record_as(Twister &other) {
        return std::memcmp(&state(), &other.state(), sizeof(kx::MersenneState)) == 0;
    }
};

// Draws words.size() - start values in a fixed mix of every output function
// and checks each against the reference word it must come from.
void expect_stream(Twister &t, const std::vector<uint32_t> &words, size_t start) {
    for (size_t n = start; n < words.size(); ++n) {
        const uint32_t b = words[n];
        SCOPED_TRACE(::testing::Message() << "reference output " << n);
        switch (n % 4) {
        case 0: ASSERT_EQ(t.bits(), b); break;
        case 1: ASSERT_EQ(t.real() * kTwo32, double(b)); break;
        case 2: ASSERT_EQ(t.irandom(-1000, 1000), int32_t(-1000 + ((uint64_t(b) * 2001) >> 32))); break;
        case 3: ASSERT_EQ(t.irandomx(0, 1023), int32_t(b >> 22)); break;  // a power of two never redraws
        }
    }
}

class MersennePath : public ::testing::TestWithParam<GeneratorPath> {
  protected:
    int32_t level() const { return GetParam().level; }
    // After an array seeding the SSE2 path starts at reference output 1.
    size_t array_shift() const { return kxtest::is_sse2(GetParam()) ? 1 : 0; }
};

INSTANTIATE_TEST_SUITE_P(Paths, MersennePath, ::testing::ValuesIn(kxtest::runnable_generator_paths()),
                         kxtest::GeneratorPathName());

TEST(MersenneVectors, FileIsRead) { ASSERT_EQ(references().size(), 11u) << "tests/data/mt19937_vectors.txt"; }

TEST_P(MersennePath, NumberSeedingDeliversReferenceFromOutput37) {
    for (const auto &ref : references()) {
        if (ref.by_array) continue;
        SCOPED_TRACE(::testing::Message() << "seed " << ref.seeds[0]);
        Twister t(level());
        t.seed(ref.seeds[0]);
        expect_stream(t, ref.words, 37);
    }
}

TEST_P(MersennePath, ArraySeedingDeliversReferenceShiftedByPath) {
    for (const auto &ref : references()) {
        if (!ref.by_array) continue;
        SCOPED_TRACE(::testing::Message() << "count " << ref.seeds.size());
        Twister t(level());
        t.seed_array(ref.seeds);
        expect_stream(t, ref.words, array_shift());
    }
}

// The array pointer lies right at a guard page: any read of it faults.
TEST_P(MersennePath, CountZeroOrBelowReadsNothingAndSeedsFrom19650218) {
    kxtest::GuardedPages guard(1);
    const auto *unreadable = reinterpret_cast<const uint32_t *>(guard.end());
    const Reference &ref = number_reference(19650218u);
    ASSERT_FALSE(ref.words.empty());
    for (int32_t count : {0, -1, -624, INT32_MIN}) {
        SCOPED_TRACE(count);
        Twister t(level());
        t.seed_array(unreadable, count);
        expect_stream(t, ref.words, array_shift());
    }
}

TEST_P(MersennePath, PublishedValues) {
    Twister t(level());
    kxtest::expect_published_start(t, kPublished);
    t.seed(1);
    EXPECT_EQ(t.irandomx(1, 6), 6);

    const uint32_t array[] = {0x123, 0x234, 0x345, 0x456};
    const uint32_t by_array[] = {1067595299, 955945823, 477289528, 4107218783};
    t.seed_array(array, 4);
    for (size_t n = 0; n < 3; ++n) EXPECT_EQ(t.bits(), by_array[n + array_shift()]);

    const uint32_t empty[] = {2325592414, 482149846, 4177211283, 3872387439};
    t.seed_array(nullptr, 0);
    for (size_t n = 0; n < 3; ++n) EXPECT_EQ(t.bits(), empty[n + array_shift()]);
}

// Both paths on many seeds: one stream after number seeding, and the scalar
// stream one output ahead of the SSE2 stream after array seeding.
TEST(MersennePaths, AgreeAfterNumberSeedingAndShiftByOneAfterArraySeeding) {
    if (InstructionSet() < kx::kLevelSse2) GTEST_SKIP() << "no SSE2 path here";
    std::mt19937 pick(2024);
    const unsigned seeds = kxtest::iterations(40);
    for (unsigned s = 0; s < seeds; ++s) {
        const uint32_t seed = pick();
        Twister scalar(0), sse2(kx::kLevelSse2);
        scalar.seed(seed);
        sse2.seed(seed);
        for (int n = 0; n < 1300; ++n) ASSERT_EQ(scalar.bits(), sse2.bits()) << seed << " at " << n;

        std::vector<uint32_t> array(1 + pick() % 1300);
        for (auto &w : array) w = pick();
        scalar.seed_array(array);
        sse2.seed_array(array);
        scalar.bits();
        for (int n = 0; n < 1300; ++n) ASSERT_EQ(scalar.bits(), sse2.bits()) << array.size() << " at " << n;
    }
}

// Each listed form of the SSE2 path's regeneration against the MT19937
// transition written out word by word, on states of random words, repeated
// so the mirrors of one round feed the next, and with the state at both
// 16-byte positions modulo 32 (the eight-word form loads unaligned).  Each
// form also leaves old mt[620..623] in the leading mirror and new mt[0..3]
// in the trailing one.
class MersenneRegeneration : public ::testing::TestWithParam<kx::Variant<kx::MersenneRegenerateFn>> {};

TEST_P(MersenneRegeneration, GivesTheTransition) {
    const auto &form = GetParam();
    if (InstructionSet() < form.level) GTEST_SKIP() << "this processor is below level " << form.level;
    std::mt19937 pick(1997);
    for (uintptr_t shift : {0u, 16u}) {
        alignas(32) static unsigned char buffer[sizeof(kx::MersenneState) + 32];
        auto &r = *reinterpret_cast<kx::MersenneState *>(buffer + shift);
        std::memset(&r, 0, sizeof r);
        r.upper_mask = kx::kMtUpperMask;
        r.lower_mask = kx::kMtLowerMask;
        r.matrix = kx::kMtMatrix;
        uint32_t mt[kx::kMtWords];
        for (uint32_t &w : mt) w = pick();
        std::memcpy(r.mt(), mt, sizeof mt);
        for (int round = 0; round < 3; ++round) {
            const std::vector<uint32_t> old(mt + kx::kMtWords - 4, mt + kx::kMtWords);
            for (uint32_t i = 0; i < kx::kMtWords; ++i) {
                const uint32_t y = (mt[i] & kx::kMtUpperMask) | (mt[(i + 1) % kx::kMtWords] & kx::kMtLowerMask);
                mt[i] = mt[(i + kx::kMtMiddle) % kx::kMtWords] ^ (y >> 1) ^ (y & 1 ? kx::kMtMatrix : 0);
            }
            form.fn(r);
            for (uint32_t i = 0; i < kx::kMtWords; ++i)
                ASSERT_EQ(r.mt()[i], mt[i]) << "shift " << shift << ", round " << round << ", word " << i;
            for (uint32_t k = 0; k < 4; ++k) {
                EXPECT_EQ(r.leading_mirror()[k], old[k]) << "leading mirror " << k;
                EXPECT_EQ(r.trailing_mirror()[k], mt[k]) << "trailing mirror " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, MersenneRegeneration, ::testing::ValuesIn(kx::mersenne_regenerate_variants),
                         [](const auto &info) { return std::string(info.param.name); });

// A reseeding leaves the record exactly as a first seeding would, whatever
// the record went through before: a run of draws, an interval cache, an
// earlier seeding of the other kind or on the other path.
TEST_P(MersennePath, ReseedingClearsEverything) {
    const std::vector<uint32_t> array{1, 2, 3, 4, 5};
    Twister fresh(level()), used(level());
    fresh.seed(77);
    for (int path_before : {0, kx::kLevelSse2}) {
        if (path_before >= kx::kLevelSse2 && InstructionSet() < kx::kLevelSse2) continue;
        used.set_level(path_before);
        used.seed_array(array);
        for (int n = 0; n < 1000; ++n) used.irandomx(1, 6);
        used.set_level(level());
        used.seed(77);
        EXPECT_TRUE(used.same_record_as(fresh));
        EXPECT_EQ(used.state().cached_length, 0u);
        EXPECT_EQ(used.state().cached_limit, 0u);
    }
    fresh.seed_array(array);
    used.seed(77);
    used.irandomx(0, 9);
    used.seed_array(array);
    EXPECT_TRUE(used.same_record_as(fresh));
}

// Replacing BRandom by the double gives that word times 2^-32, across
// refills and regenerations, and leaves the rest of the stream alone.
TEST_P(MersennePath, DoubleIsTheWordTimesTwoToTheMinus32) {
    Twister a(level()), b(level());
    a.seed(4357);
    b.seed(4357);
    for (int n = 0; n < 2000; ++n) {
        const double d = a.real();
        const uint32_t w = b.bits();
        ASSERT_EQ(d * kTwo32, double(w)) << n;
        ASSERT_GE(d, 0.0);
        ASSERT_LE(d, 1.0 - 1.0 / kTwo32);
        if (n % 7 == 0) {
            ASSERT_EQ(a.bits(), b.bits());
        }
    }
}

// Each case runs on a record and a twin seeded alike; the twin's words say
// what the case must return and how many words it must consume.
TEST_P(MersennePath, IntervalEdgesConsumeWhatTheyShould) {
    enum Op { kIRandom, kIRandomX };
    const struct {
        Op op;
        int32_t min, max;
        int draws;
        int32_t (*expected)(uint32_t b);
    } cases[] = {
        {kIRandom, 5, 3, 1, [](uint32_t) { return INT32_MIN; }},
        {kIRandom, 0, 0, 1, [](uint32_t) { return 0; }},
        {kIRandom, 9, 9, 1, [](uint32_t) { return 9; }},
        {kIRandom, -1, INT32_MAX, 1, [](uint32_t) { return INT32_MIN; }},
        {kIRandom, INT32_MIN, INT32_MAX, 1, [](uint32_t) { return INT32_MIN; }},
        // max - min wraps to 1: length 2, and min + 1 wraps to INT32_MIN.
        {kIRandom, INT32_MAX, INT32_MIN, 1, [](uint32_t b) { return b >> 31 ? INT32_MIN : INT32_MAX; }},
        {kIRandom, INT32_MIN, -2147483000, 1,
         [](uint32_t b) { return int32_t(0x80000000u + uint32_t((uint64_t(b) * 649) >> 32)); }},
        {kIRandom, 1, 6, 1, [](uint32_t b) { return int32_t(1 + ((uint64_t(b) * 6) >> 32)); }},
        {kIRandomX, 5, 3, 0, nullptr},
        {kIRandomX, 4, 4, 0, nullptr},
        {kIRandomX, INT32_MAX, INT32_MIN, 0, nullptr},
        {kIRandomX, 0, 1, 1, [](uint32_t b) { return int32_t(b >> 31); }},
        {kIRandomX, INT32_MIN, INT32_MAX, 1, [](uint32_t b) { return int32_t(0x80000000u + b); }},
    };
    Twister t(level()), twin(level());
    t.seed(2718);
    twin.seed(2718);
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.op == kIRandom ? "IRandom" : "IRandomX") << "(" << c.min << ", " << c.max << ")");
        for (int rep = 0; rep < 50; ++rep) {
            const int32_t got = c.op == kIRandom ? t.irandom(c.min, c.max) : t.irandomx(c.min, c.max);
            if (c.draws == 0) {
                EXPECT_EQ(got, c.min > c.max ? INT32_MIN : c.min);
            } else {
                EXPECT_EQ(got, c.expected(twin.bits()));
            }
            ASSERT_EQ(t.bits(), twin.bits());  // the same number of words gone
        }
    }
}

// IRandomX against a plain rejection on the twin's words, over interval
// lengths small and large (up to a rejection rate near one half).
TEST_P(MersennePath, IRandomXIsExactRejection) {
    Twister t(level()), twin(level());
    t.seed(31337);
    twin.seed(31337);
    std::mt19937 pick(7);
    const unsigned rounds = kxtest::iterations(20000);
    for (unsigned n = 0; n < rounds; ++n) {
        const int32_t min = int32_t(pick());
        const uint32_t span = n % 3 == 0 ? pick() % 100 : n % 3 == 1 ? pick() : 0x80000000u + pick() % 64;
        const int32_t max = int32_t(uint32_t(min) + span);
        if (max <= min) continue;
        const uint64_t length = uint64_t(span) + 1;
        const uint64_t accepted = (uint64_t(1) << 32) / length * length;
        uint64_t p;
        do p = uint64_t(twin.bits()) * length;
        while (uint32_t(p) >= accepted % (uint64_t(1) << 32) && accepted != (uint64_t(1) << 32));
        ASSERT_EQ(t.irandomx(min, max), int32_t(uint32_t(min) + uint32_t(p >> 32))) << min << " " << max;
    }
    EXPECT_EQ(t.bits(), twin.bits());
}

// The limit is recomputed when the length changes, and only then: a limit
// planted for the current length stays in use.
TEST_P(MersennePath, IRandomXCachesTheLimitPerLength) {
    Twister t(level());
    t.seed(5);
    auto &s = t.state();
    const struct {
        int32_t min, max;
        uint32_t limit;
    } steps[] = {{1, 6, 4294967291u}, {0, 9, 4294967289u}, {-3, 2, 4294967291u}, {0, 1023, 0xFFFFFFFFu}};
    for (const auto &st : steps) {
        t.irandomx(st.min, st.max);
        EXPECT_EQ(s.cached_length, uint32_t(st.max - st.min + 1));
        EXPECT_EQ(s.cached_limit, st.limit);
    }
    // Length 1024 with a limit that rejects every word whose low product
    // half is above 2^31: results now come only from accepted words.
    s.cached_limit = 0x7FFFFFFFu;
    Twister twin(level());
    twin.seed(5);
    for (const auto &st : steps) twin.irandomx(st.min, st.max);
    for (int n = 0; n < 200; ++n) {
        uint64_t p;
        do p = uint64_t(twin.bits()) * 1024;
        while (uint32_t(p) > 0x7FFFFFFFu);
        ASSERT_EQ(t.irandomx(0, 1023), int32_t(p >> 32));
    }
    EXPECT_EQ(s.cached_limit, 0x7FFFFFFFu);
}

// Records at every misalignment of a caller's buffer: inside it, vector
// fields aligned, and one stream.
TEST_P(MersennePath, EveryMisalignmentGivesTheSameStream) {
    const std::vector<uint32_t> array{0xDEADBEEF, 42};
    Twister base(level());
    base.seed(99);
    std::vector<uint32_t> by_number(1300), by_array(700);
    for (auto &w : by_number) w = base.bits();
    base.seed_array(array);
    for (auto &w : by_array) w = base.bits();

    for (size_t offset = 0; offset < 16; ++offset) {
        SCOPED_TRACE(offset);
        Twister t(level(), offset);
        t.expect_inside_buffer();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(t.state().mt()) % 16, 0u);
        t.seed(99);
        for (uint32_t w : by_number) ASSERT_EQ(t.bits(), w);
        t.seed_array(array);
        for (uint32_t w : by_array) ASSERT_EQ(t.bits(), w);
    }
}

// An all-zero record, as the instance is at load: the zero state
// regenerates to zeros, so every word is 0, every double 0.0 and every
// interval gives its min.
TEST_P(MersennePath, UnseededRecordGivesZeros) {
    Twister t(level());
    t.state().level = level();  // the only non-zero byte
    for (int n = 0; n < 1400; ++n) {
        ASSERT_EQ(t.bits(), 0u);
        ASSERT_EQ(t.real(), 0.0);
        ASSERT_EQ(t.irandom(-5, 5), -5);
        ASSERT_EQ(t.irandomx(3, 9), 3);
        ASSERT_EQ(t.irandomx(INT32_MIN, INT32_MAX), INT32_MIN);
    }
}

// What the exported functions do on the instance before its first seeding:
// the build's own paths on a record that is zero through and through.
TEST(MersenneBuildPaths, UnseededRecordGivesZeros) {
    kxtest::RecordBytes<kx::MersenneState> bytes;
    for (int n = 0; n < 1400; ++n) {
        ASSERT_EQ(kx::mersenne_bits(bytes.at(0)), 0u);
        ASSERT_EQ(kx::mersenne_double(bytes.at(0)), 0.0);
        ASSERT_EQ(kx::mersenne_irandom(bytes.at(0), 10, 20), 10);
        ASSERT_EQ(kx::mersenne_irandomx(bytes.at(0), 10, 20), 10);
    }
}

struct ExportedMersenne {
    void seed(uint32_t s) { MersenneRandomInitD(s); }
    uint32_t bits() { return MersenneBRandomD(); }
    double real() { return MersenneRandomD(); }
    int32_t irandom(int32_t min, int32_t max) { return MersenneIRandomD(min, max); }
};

// The exports on the instance, on the path this build and processor take:
// the SSE2 path at level 4 or more (always in korvan64), else scalar.
TEST(MersenneExports, PublishedValuesOnThisProcessorsPath) {
    const bool sse2 = InstructionSet() >= kx::kLevelSse2;
    ExportedMersenne t;
    kxtest::expect_published_start(t, kPublished);
    MersenneRandomInitD(1);
    EXPECT_EQ(MersenneIRandomXD(1, 6), 6);
    EXPECT_EQ(MersenneIRandomXD(5, 3), INT32_MIN);
    EXPECT_EQ(MersenneIRandomXD(4, 4), 4);
    EXPECT_EQ(MersenneIRandomD(5, 3), INT32_MIN);  // consumes the second word
    EXPECT_EQ(MersenneBRandomD(), kPublished.words_after_1[2]);

    const uint32_t array[] = {0x123, 0x234, 0x345, 0x456};
    MersenneRandomInitByArrayD(array, 4);
    EXPECT_EQ(MersenneBRandomD(), sse2 ? 955945823u : 1067595299u);
    EXPECT_EQ(MersenneBRandomD(), sse2 ? 477289528u : 955945823u);
    MersenneRandomInitByArrayD(nullptr, -1);
    EXPECT_EQ(MersenneBRandomD(), sse2 ? 482149846u : 2325592414u);
}

TEST(MersenneExports, FullRangeIRandomXIsTheWholeWord) {
    MersenneRandomInitD(123);
    std::vector<uint32_t> words(1000);
    for (auto &w : words) w = MersenneBRandomD();
    MersenneRandomInitD(123);
    for (uint32_t w : words) ASSERT_EQ(MersenneIRandomXD(INT32_MIN, INT32_MAX), int32_t(0x80000000u + w));
}

}  // namespace
