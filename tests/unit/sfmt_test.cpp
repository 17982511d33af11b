// SFMT-11213 alone and combined: the published streams, the library's own
// reference values, both paths on records at every misalignment, the
// regeneration boundaries, the array seeding and the interval edges.
#include <gtest/gtest.h>
#include <stdint.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "korvan.h"
#include "random/sfmt.h"
#include "support/emulation.h"
#include "support/guard_page.h"
#include "unit/generator_paths.h"

namespace {

using kxtest::GeneratorPath;
constexpr auto kBoth = kx::Paths::kBoth;
constexpr uint32_t kBlock = kx::kSfmtBlockBytes;

// The published SFMT-11213 (init_gen_rand, gen_rand32, gen_rand64), written
// with 64-bit halves of each element as its authors' plain C code does.
class PublishedSfmt {
  public:
    explicit PublishedSfmt(uint32_t seed) {
        w_[0] = seed;
        for (uint32_t i = 1; i < 352; ++i) w_[i] = 1812433253u * (w_[i - 1] ^ (w_[i - 1] >> 30)) + i;
        static const uint32_t parity[4] = {0x00000001u, 0x00000000u, 0xE8148000u, 0xD0C7AFA3u};
        uint32_t inner = 0;
        for (int i = 0; i < 4; ++i) inner ^= w_[i] & parity[i];
        if (!(__builtin_popcount(inner) & 1)) w_[0] ^= 1;
    }
    uint32_t next32() {
        if (idx_ >= 352) regenerate();
        return w_[idx_++];
    }
    uint64_t next64() {
        if (idx_ >= 352) regenerate();
        const uint64_t v = w_[idx_] | uint64_t(w_[idx_ + 1]) << 32;
        idx_ += 2;
        return v;
    }

  private:
    struct U128 {
        uint64_t lo, hi;
    };
    U128 get(int e) const {
        return {w_[4 * e] | uint64_t(w_[4 * e + 1]) << 32, w_[4 * e + 2] | uint64_t(w_[4 * e + 3]) << 32};
    }
    void put(int e, U128 v) {
        w_[4 * e] = uint32_t(v.lo), w_[4 * e + 1] = uint32_t(v.lo >> 32);
        w_[4 * e + 2] = uint32_t(v.hi), w_[4 * e + 3] = uint32_t(v.hi >> 32);
    }
    static uint64_t lanes(uint64_t x, int shift, uint64_t mask_lo_hi) {
        const uint32_t lo = uint32_t(x), hi = uint32_t(x >> 32);
        const uint32_t l = shift > 0 ? lo << shift : lo >> -shift, h = shift > 0 ? hi << shift : hi >> -shift;
        return (l | uint64_t(h) << 32) & mask_lo_hi;
    }
    void regenerate() {
        const uint64_t m0 = 0xFFFFFFEFEFFFF7FBull, m1 = 0x7FFFDBFDDFDFBFFFull, ones = ~0ull;
        U128 r1 = get(86), r2 = get(87);
        for (int i = 0; i < 88; ++i) {
            const U128 a = get(i), b = get((i + 68) % 88);
            U128 n;
            n.lo = a.lo ^ (a.lo << 24) ^ lanes(b.lo, -7, m0) ^ (r1.lo >> 24 | r1.hi << 40) ^ lanes(r2.lo, 14, ones);
            n.hi = a.hi ^ (a.hi << 24 | a.lo >> 40) ^ lanes(b.hi, -7, m1) ^ (r1.hi >> 24) ^ lanes(r2.hi, 14, ones);
            put(i, n);
            r1 = r2;
            r2 = n;
        }
        idx_ = 0;
    }
    uint32_t w_[352];
    uint32_t idx_ = 352;
};

// The Mother multiply-with-carry step on plain words.
struct Mother {
    uint32_t x[4];  // x(n-4) .. x(n-1)
    uint32_t carry;
    uint32_t step() {
        const uint64_t t = 2111111111ull * x[0] + 1492ull * x[1] + 1776ull * x[2] + 5115ull * x[3] + carry;
        const uint32_t result = x[3];
        x[0] = x[1], x[1] = x[2], x[2] = x[3];
        x[3] = uint32_t(t), carry = uint32_t(t >> 32);
        return result;
    }
};

// A caller's block at a chosen distance past a 16-byte boundary, driven
// through the core operations on the path its seeding's level picks.
class Sfmt {
  public:
    explicit Sfmt(int32_t level, size_t misalign = 0) : level_(level), storage_(kBlock + 32, 0) {
        const uintptr_t base = (reinterpret_cast<uintptr_t>(storage_.data()) + 15) & ~uintptr_t(15);
        block_ = reinterpret_cast<uint8_t *>(base) + misalign;
    }
    void *get() const { return block_; }
    kx::SfmtRecord &record() const { return kx::sfmt_record(block_); }

    void seed(uint32_t s, int32_t combine) { ASSERT_TRUE(kx::sfmt_seed<kBoth>(block_, kBlock, s, combine, level_)); }
    void seed_array(const uint32_t *seeds, int32_t count, int32_t combine) {
        ASSERT_TRUE(kx::sfmt_seed_by_array<kBoth>(block_, kBlock, seeds, count, combine, level_));
    }
    uint32_t bits() { return kx::sfmt_next<kBoth>(block_); }
    double real() { return kx::sfmt_double<kBoth>(block_); }
    int32_t irandom(int32_t min, int32_t max) { return kx::sfmt_irandom<kBoth>(block_, min, max); }
    int32_t irandomx(int32_t min, int32_t max) { return kx::sfmt_irandomx<kBoth>(block_, min, max); }

  private:
    int32_t level_;
    std::vector<uint8_t> storage_;
    uint8_t *block_;
};

// The same operations on the library-owned instance.
struct SfmtExports {
    void seed(uint32_t s, int32_t combine) { SFMTgenRandomInitD(s, combine); }
    void seed_array(const uint32_t *seeds, int32_t count, int32_t combine) {
        SFMTgenRandomInitByArrayD(seeds, count, combine);
    }
    uint32_t bits() { return SFMTgenBRandomD(); }
    double real() { return SFMTgenRandomD(); }
    int32_t irandom(int32_t min, int32_t max) { return SFMTgenIRandomD(min, max); }
    int32_t irandomx(int32_t min, int32_t max) { return SFMTgenIRandomXD(min, max); }
};

// A record on the build's own paths, seeded as the exports seed theirs.
class BuildSfmt : public Sfmt {
  public:
    explicit BuildSfmt(size_t misalign = 0) : Sfmt(kx::seeding_level(), misalign) {}
};

double unit52(uint64_t v) { return double(v >> 12) * 0x1p-52; }

class SfmtGenPath : public ::testing::TestWithParam<GeneratorPath> {
  protected:
    int32_t level() const { return GetParam().level; }
};

INSTANTIATE_TEST_SUITE_P(Paths, SfmtGenPath, ::testing::ValuesIn(kxtest::runnable_generator_paths()),
                         kxtest::GeneratorPathName());

TEST(Sfmt, PublishedReferenceValues) {
    PublishedSfmt a(1234), b(4321);
    for (uint32_t v : {553293926u, 698755237u, 2442073441u, 4209880924u, 1764362329u}) EXPECT_EQ(a.next32(), v);
    for (uint64_t v : {13610699029048603287ull, 2139471239080732957ull, 415865048097390128ull, 7432795050428992553ull})
        EXPECT_EQ(b.next64(), v);
}

// Alone, seeding from a number gives the published streams, over many
// regenerations and at every misalignment.
template <typename Gen>
void expect_published_streams(Gen &g, uint32_t seed, unsigned outputs) {
    g.seed(seed, 0);
    PublishedSfmt ref(seed);
    for (unsigned n = 0; n < outputs; ++n) ASSERT_EQ(g.bits(), ref.next32()) << n;
    g.seed(seed, 0);
    PublishedSfmt ref64(seed);
    for (unsigned n = 0; n < outputs / 2; ++n) ASSERT_EQ(g.real(), unit52(ref64.next64())) << n;
}

TEST_P(SfmtGenPath, AloneMatchesThePublishedGenerator) {
    const unsigned outputs = kxtest::iterations(352 * 12);
    for (size_t misalign = 0; misalign < 16; ++misalign)
        for (uint32_t seed : {0u, 1234u, 4321u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(::testing::Message() << "+" << misalign << ", seed " << seed);
            Sfmt g(level(), misalign);
            expect_published_streams(g, seed, outputs);
        }
}

TEST(SfmtExports, AloneMatchesThePublishedGenerator) {
    SfmtExports g;
    for (uint32_t seed : {1234u, 4321u}) expect_published_streams(g, seed, 2000);
}

// The values that pin the combined generator and the array seeding, written
// once and checked on every path and through the exports.
template <typename Gen>
void expect_library_reference_values(Gen &g) {
    const uint32_t array[4] = {1, 2, 3, 4};
    const struct {
        const char *what;
        std::function<void(Gen &)> seed;
        std::function<double(Gen &)> draw;
        std::vector<double> expected;
    } cases[] = {
        {"number 1 alone",
         [](Gen &g) { g.seed(1, 0); },
         [](Gen &g) { return double(g.bits()); },
         {0xB1B9B8A1, 0x46CB4975, 0xF0017B2D, 0x27372987}},
        {"number 1 combined",
         [](Gen &g) { g.seed(1, 1); },
         [](Gen &g) { return double(g.bits()); },
         {0x7E594865, 0x04BAEA83, 0xFCF81834, 0x86A3B835}},
        {"number 0 alone, doubles",
         [](Gen &g) { g.seed(0, 0); },
         [](Gen &g) { return g.real(); },
         {0.9672393217816584, 0.07278474140912872, 0.2900006428745825}},
        {"number 0 combined, doubles",
         [](Gen &g) { g.seed(0, 1); },
         [](Gen &g) { return g.real(); },
         {0.7559946626314129, 0.5462124916140061, 0.35644845329130614}},
        {"array alone",
         [&](Gen &g) { g.seed_array(array, 4, 0); },
         [](Gen &g) { return double(g.bits()); },
         {0x77C3DE4E, 0x21BEF819, 0xA8BCDDD3}},
        {"array combined",
         [&](Gen &g) { g.seed_array(array, 4, 1); },
         [](Gen &g) { return double(g.bits()); },
         {0xAC6A47D2, 0x0D6D4787, 0xDE02F492}},
        {"IRandom(1, 6)",
         [](Gen &g) { g.seed(1, 0); },
         [](Gen &g) { return double(g.irandom(1, 6)); },
         {5, 2, 6, 1, 1, 1}},
        {"IRandomX(1, 6)",
         [](Gen &g) { g.seed(1, 0); },
         [](Gen &g) { return double(g.irandomx(1, 6)); },
         {5, 2, 6, 1, 1, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.seed(g);
        for (double v : c.expected) EXPECT_EQ(c.draw(g), v);
    }
}

TEST_P(SfmtGenPath, LibraryReferenceValues) {
    Sfmt g(level(), 7);
    expect_library_reference_values(g);
}

TEST(SfmtExports, LibraryReferenceValues) {
    SfmtExports g;
    expect_library_reference_values(g);
}

// Combined, every word is the alone word plus the Mother stream seeded from
// the five values after the state, one step in: across regenerations too.
TEST_P(SfmtGenPath, CombinedAddsTheMotherStream) {
    for (uint32_t seed : {0u, 77u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        uint32_t v = seed;
        for (uint32_t i = 1; i < 352; ++i) v = 1812433253u * (v ^ (v >> 30)) + i;
        uint32_t next[5];
        for (uint32_t i = 0; i < 5; ++i) next[i] = v = 1812433253u * (v ^ (v >> 30)) + 352 + i;
        Mother m{{next[3], next[2], next[1], next[0]}, next[4]};
        m.step();
        Sfmt alone(level(), 3), combined(level(), 11);
        alone.seed(seed, 0);
        combined.seed(seed, 1);
        for (unsigned n = 0; n <= kxtest::iterations(352 * 3); ++n)
            ASSERT_EQ(combined.bits(), alone.bits() + m.step()) << n;

        // One Mother step per double, with x(n-1) in the upper half and
        // the carry's halves swapped in the lower half.
        kx::SfmtRecord &r = combined.record();
        for (int n = 0; n < 5; ++n) {
            const uint32_t lo = r.w[r.position / 4], hi = r.w[r.position / 4 + 1];
            const uint32_t rot16 = m.carry << 16 | m.carry >> 16;
            const uint64_t expected = (lo | uint64_t(hi) << 32) + (uint64_t(m.x[3]) << 32) + rot16;
            m.step();
            EXPECT_EQ(combined.real(), unit52(expected)) << n;
            EXPECT_EQ(r.newest, m.x[3]);
            EXPECT_EQ(r.carry, m.carry);
        }
    }
}

// Both paths and the exports draw one stream in any mix of calls; a random
// mix crosses the regeneration at every offset.
TEST(SfmtPaths, AgreeOnAnyMixOfCalls) {
    std::mt19937 rng(5);
    const std::vector<GeneratorPath> paths = kxtest::runnable_generator_paths();
    for (int32_t combine : {0, 1})
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(::testing::Message() << "combine " << combine << ", round " << round);
            const uint32_t seed = rng();
            std::vector<Sfmt> gens;
            gens.reserve(paths.size());
            for (const GeneratorPath &p : paths) gens.emplace_back(p.level, rng() % 16);
            for (Sfmt &g : gens) g.seed(seed, combine);
            SfmtExports exports;
            exports.seed(seed, combine);
            for (unsigned n = 0; n < kxtest::iterations(3000); ++n) {
                const unsigned op = rng() % 4;
                const int32_t lo = int32_t(rng()), hi = int32_t(rng());
                auto draw = [&](auto &g) {
                    switch (op) {
                    case 0: return double(g.bits());
                    case 1: return g.real();
                    case 2: return double(g.irandom(lo, hi));
                    default: return double(g.irandomx(0, hi & 0xFFF));
                    }
                };
                const double expected = draw(exports);
                for (size_t i = 0; i < gens.size(); ++i)
                    ASSERT_EQ(draw(gens[i]), expected) << paths[i].name << ", call " << n;
            }
        }
}

TEST(Sfmt, RecordPlacement) {
    for (size_t misalign = 0; misalign < 16; ++misalign) {
        BuildSfmt g(misalign);
        auto *block = static_cast<uint8_t *>(g.get());
        auto *fields = reinterpret_cast<uint8_t *>(&g.record());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(fields) % 16, 0u);
        EXPECT_GE(fields, block);
        EXPECT_LE(fields + sizeof(kx::SfmtRecord), block + kBlock);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(g.record().w) % 16, 0u);
        if (misalign == 0) {
            EXPECT_EQ(reinterpret_cast<uint8_t *>(g.record().w + 352), block + 1536);
        }
    }
    // The whole block is written by nothing but the record.
    std::vector<uint8_t> guard(kBlock + 64, 0xA5);
    for (size_t misalign = 0; misalign < 16; ++misalign) {
        std::fill(guard.begin(), guard.end(), 0xA5);
        uint8_t *block = guard.data() + 16 + misalign;
        kx::sfmt_seed(block, kBlock, 9, 1, kx::seeding_level());
        for (int n = 0; n < 400; ++n) kx::sfmt_double(block);
        const uint8_t *lo = reinterpret_cast<const uint8_t *>(&kx::sfmt_record(block)) - 16;
        for (const uint8_t *p = guard.data(); p < lo; ++p) ASSERT_EQ(*p, 0xA5);
        for (const uint8_t *p = lo + 1536; p < guard.data() + guard.size(); ++p) ASSERT_EQ(*p, 0xA5);
    }
}

// The seeding stores the level it is given, in the upper half of the first
// factor slot, beside the constants.
TEST_P(SfmtGenPath, SeededRecordFields) {
    Sfmt g(level());
    kx::SfmtRecord &r = g.record();
    g.seed(5, -7);
    EXPECT_EQ(r.combine, 1);
    EXPECT_EQ(r.one, 1.0);
    EXPECT_EQ(r.masks[0], kx::kSfmtSeededMarker);
    EXPECT_EQ(r.level(), level());
    const uint32_t factors[4] = {2111111111, 1492, 1776, 5115};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.factors[i].word, factors[i]);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(r.factors[i].upper, 0u);
    EXPECT_EQ(r.position, 0u);
}

// The 353rd word is word 0 of the once-regenerated state; a double needs
// two words and skips a single leftover one.
TEST_P(SfmtGenPath, RegenerationBoundaries) {
    Sfmt g(level());
    kx::SfmtRecord &r = g.record();
    g.seed(4321, 0);
    uint32_t first[352], second[352];
    std::memcpy(first, r.w, sizeof first);
    kx::SfmtRecord copy = r;
    kx::sfmt_regenerate_scalar(copy);
    std::memcpy(second, copy.w, sizeof second);

    PublishedSfmt ref(4321);
    for (int n = 0; n < 352; ++n) ASSERT_EQ(g.bits(), ref.next32());
    EXPECT_EQ(r.position, 1408u);
    EXPECT_EQ(g.bits(), second[0]);
    EXPECT_EQ(second[0], ref.next32());

    // One word, then a double from words 1 and 2.
    g.seed(4321, 0);
    EXPECT_EQ(g.bits(), first[0]);
    EXPECT_EQ(g.real(), unit52(first[1] | uint64_t(first[2]) << 32));
    EXPECT_EQ(g.bits(), first[3]);

    // 351 words, then a double skips word 351 and takes new words 0, 1.
    g.seed(4321, 0);
    for (int n = 0; n < 351; ++n) g.bits();
    EXPECT_EQ(g.real(), unit52(second[0] | uint64_t(second[1]) << 32));
    EXPECT_EQ(g.bits(), second[2]);

    // 350 words leave exactly two for a double.
    g.seed(4321, 0);
    for (int n = 0; n < 350; ++n) g.bits();
    EXPECT_EQ(g.real(), unit52(first[350] | uint64_t(first[351]) << 32));
    EXPECT_EQ(g.bits(), second[0]);
}

TEST(Sfmt, AnyNonZeroCombineIsOneAndOffIgnoresTheMotherWords) {
    BuildSfmt one, other;
    one.seed(3, 1);
    std::vector<uint32_t> expected;
    for (int n = 0; n < 20; ++n) expected.push_back(one.bits());
    for (int32_t combine : {2, -1, INT32_MIN, INT32_MAX}) {
        other.seed(3, combine);
        EXPECT_EQ(other.record().combine, 1);
        for (uint32_t v : expected) EXPECT_EQ(other.bits(), v) << combine;
    }

    const uint32_t array[3] = {9, 8, 7};
    for (bool by_array : {false, true}) {
        BuildSfmt a, b;
        if (by_array) {
            a.seed_array(array, 3, 0);
            b.seed_array(array, 3, 0);
        } else {
            a.seed(3, 0);
            b.seed(3, 0);
        }
        kx::SfmtRecord &r = b.record();
        r.newest = r.carry = 0xFFFFFFFF;
        for (auto &s : r.older) s.word = 0x12345678;
        for (int n = 0; n < 400; ++n) {
            ASSERT_EQ(a.bits(), b.bits());
            ASSERT_EQ(a.real(), b.real());
        }
    }
}

// The array seeding as its steps read, with the modulo written out.
std::vector<uint32_t> array_state(const uint32_t *seeds, uint32_t count) {
    std::vector<uint32_t> w(352);
    uint32_t v = count;
    for (uint32_t i = 0; i < 352; ++i) w[i] = v = 1812433253u * (v ^ (v >> 30)) + i;
    auto F1 = [](uint32_t x) { return (x ^ (x >> 27)) * 1664525u; };
    auto F2 = [](uint32_t x) { return (x ^ (x >> 27)) * 1566083941u; };
    uint32_t i = 1;
    for (uint32_t j = 0; j < std::max(count, 351u); ++j, i = (i + 1) % 352) {
        uint32_t r = F1(w[i] ^ w[(i + 172) % 352] ^ w[(i + 351) % 352]);
        w[(i + 172) % 352] += r;
        if (j < count) r += seeds[j];
        r += i;
        w[(i + 179) % 352] += r;
        w[i] = r;
    }
    for (uint32_t j = 0; j < 352; ++j, i = (i + 1) % 352) {
        uint32_t r = F2(w[i] + w[(i + 172) % 352] + w[(i + 351) % 352]);
        w[(i + 172) % 352] ^= r;
        r -= i;
        w[(i + 179) % 352] ^= r;
        w[i] = r;
    }
    return w;
}

// A mixed state as the first output sees it: certified, then regenerated
// once (by the scalar form, itself checked against the published stream).
std::vector<uint32_t> regenerated(std::vector<uint32_t> w) {
    BuildSfmt g;
    kx::SfmtRecord &r = g.record();
    g.seed(0, 0);  // constant fields
    static const uint32_t parity[4] = {0x00000001u, 0x00000000u, 0xE8148000u, 0xD0C7AFA3u};
    uint32_t inner = 0;
    for (int i = 0; i < 4; ++i) inner ^= w[i] & parity[i];
    if (!(__builtin_popcount(inner) & 1)) w[0] ^= 1;
    std::memcpy(r.w, w.data(), 1408);
    kx::sfmt_regenerate_scalar(r);
    return std::vector<uint32_t>(r.w, r.w + 352);
}

TEST_P(SfmtGenPath, ArraySeedingCounts) {
    kxtest::GuardedPages pages(2);
    for (uint32_t count : {0u, 1u, 4u, 351u, 352u, 353u, 800u}) {
        SCOPED_TRACE(count);
        // The entries end right before the guard page: a read past them faults.
        auto *seeds = reinterpret_cast<uint32_t *>(pages.end()) - count;
        for (uint32_t j = 0; j < count; ++j) seeds[j] = 0x9E3779B9u * (j + 1);
        const std::vector<uint32_t> expected = regenerated(array_state(seeds, count));
        Sfmt g(level(), 5);
        g.seed_array(count ? seeds : nullptr, int32_t(count), 0);
        for (uint32_t n = 0; n < 352; ++n) ASSERT_EQ(g.bits(), expected[n]);
        if (count) {
            // Each entry is used: the last one changes the state.
            Sfmt a(level()), b(level());
            a.seed_array(seeds, int32_t(count), 0);
            seeds[count - 1] ^= 1;
            b.seed_array(seeds, int32_t(count), 0);
            EXPECT_NE(std::memcmp(a.record().w, b.record().w, 1408), 0);
        }
    }
    // A negative count reads nothing and seeds as count 0.
    for (int32_t count : {-1, INT32_MIN}) {
        Sfmt zero(level()), negative(level());
        zero.seed_array(nullptr, 0, 1);
        negative.seed_array(nullptr, count, 1);
        for (int n = 0; n < 400; ++n) ASSERT_EQ(zero.bits(), negative.bits()) << count;
    }
}

TEST(SfmtExports, NegativeCountSeedsAsZero) {
    SFMTgenRandomInitByArrayD(nullptr, -5, 0);
    const uint32_t first = SFMTgenBRandomD();
    SFMTgenRandomInitByArrayD(nullptr, 0, 0);
    EXPECT_EQ(SFMTgenBRandomD(), first);
}

TEST(Sfmt, IntervalEdges) {
    BuildSfmt g, twin;
    auto reseed = [&] {
        g.seed(1, 0);
        twin.seed(1, 0);
    };
    auto position = [&] { return g.record().position; };
    reseed();
    // IRandom draws first, whatever the interval.
    EXPECT_EQ(g.irandom(7, 7), 7);
    EXPECT_EQ(position(), 4u);
    EXPECT_EQ(g.irandom(8, 7), INT32_MIN);
    EXPECT_EQ(g.irandom(1, INT32_MIN), INT32_MIN);
    EXPECT_EQ(position(), 12u);
    // IRandomX draws nothing when max <= min.
    EXPECT_EQ(g.irandomx(7, 7), 7);
    EXPECT_EQ(g.irandomx(8, 7), INT32_MIN);
    EXPECT_EQ(position(), 12u);

    // The full range takes the whole word: min + b.
    reseed();
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(g.irandom(INT32_MIN, INT32_MAX), int32_t(twin.bits() + 0x80000000u));
        EXPECT_EQ(g.irandomx(INT32_MIN, INT32_MAX), int32_t(twin.bits() + 0x80000000u));
    }
    // Intervals of more than 2^31 values are served, never the sentinel.
    for (int n = 0; n < 2000; ++n) {
        const int32_t a = g.irandom(INT32_MIN, 0), b = g.irandomx(INT32_MIN, 0);
        ASSERT_LE(a, 0);
        ASSERT_LE(b, 0);
        const int32_t c = g.irandom(-1, INT32_MAX), d = g.irandomx(-1, INT32_MAX);
        ASSERT_GE(c, -1);
        ASSERT_GE(d, -1);
    }
    // IRandomX's result is min + the high half of b * L, first call
    // included, whatever length the cache held before.
    for (uint32_t cached : {0u, 6u, 10u}) {
        reseed();
        kx::SfmtRecord &r = g.record();
        r.interval_length = cached;
        r.interval_limit = cached ? 0xFFFFFFFFu - 4294967296ull % cached : 0;
        for (int32_t span : {6, 10, 10, 6, 1000000}) {
            uint32_t b;
            const uint32_t limit = uint32_t(uint64_t(span) * (4294967296ull / uint64_t(span)) - 1);
            do b = twin.bits();
            while (uint32_t(uint64_t(b) * uint32_t(span)) > limit);
            EXPECT_EQ(g.irandomx(-3, -3 + span - 1), -3 + int32_t((uint64_t(b) * uint32_t(span)) >> 32));
            EXPECT_EQ(r.interval_length, uint32_t(span));
            EXPECT_EQ(r.interval_limit, limit);
        }
    }
}

TEST(Sfmt, ReseedingRestartsTheStream) {
    BuildSfmt g;
    std::vector<double> first;
    g.seed(42, 1);
    for (int n = 0; n < 300; ++n) first.push_back(n % 3 ? g.real() : g.irandomx(0, n));
    g.seed(43, 0);
    g.irandomx(0, 12345);
    g.seed(42, 1);
#if defined(__x86_64__)
    EXPECT_EQ(g.record().interval_length, 0u);
#else
    EXPECT_EQ(g.record().interval_length, 12346u);  // the 32-bit build keeps the cache
#endif
    for (int n = 0; n < 300; ++n) EXPECT_EQ(n % 3 ? g.real() : g.irandomx(0, n), first[size_t(n)]);
}

TEST(Sfmt, SmallBlockIsLeftAlone) {
    BuildSfmt g;
    for (uint32_t size : {0u, 16u, 1535u}) {
        EXPECT_FALSE(kx::sfmt_seed(g.get(), size, 1, 1, kx::seeding_level()));
        const uint32_t seeds[1] = {1};
        EXPECT_FALSE(kx::sfmt_seed_by_array(g.get(), size, seeds, 1, 1, kx::seeding_level()));
        const auto *bytes = static_cast<const uint8_t *>(g.get());
        for (uint32_t i = 0; i < kBlock; ++i) ASSERT_EQ(bytes[i], 0);
    }
    EXPECT_TRUE(kx::sfmt_seed(g.get(), 1536, 1, 1, kx::seeding_level()));
}

// An all-zero record, as the instance is at load, but for the level: 352
// zero words (doubles 0.0), then the stream of seed 0 alone, seeded as the
// exports seed.
TEST_P(SfmtGenPath, UnseededRecordBecomesTheDefaultStream) {
    Sfmt g(level());
    g.record().factors[0].upper = uint32_t(level());
    for (int n = 0; n < 100; ++n) ASSERT_EQ(g.real(), 0.0);
    for (int n = 0; n < 152; ++n) ASSERT_EQ(g.bits(), 0u);
    PublishedSfmt ref(kx::kSfmtUnseededSeed);
    for (int n = 0; n < 1000; ++n) ASSERT_EQ(g.bits(), ref.next32()) << n;
    EXPECT_EQ(g.record().combine, 0);
    EXPECT_EQ(g.record().level(), kx::seeding_level());
}

}  // namespace
