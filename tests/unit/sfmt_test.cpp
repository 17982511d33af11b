// SFMT-11213 alone and combined: the published streams, the library's own
// reference values, both forms on records at every misalignment, the
// regeneration boundaries, the array seeding and the interval edges.
#include <gtest/gtest.h>
#include <stdint.h>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "korvan.h"
#include "random/sfmt.h"
#include "support/emulation.h"
#include "support/guard_page.h"

namespace {

using kx::SfmtPath;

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

// A caller's block at a chosen distance past a 16-byte boundary.
class Block {
  public:
    explicit Block(size_t misalign = 0) : storage_(kx::kSfmtBlockBytes + 32, 0) {
        const uintptr_t base = (reinterpret_cast<uintptr_t>(storage_.data()) + 15) & ~uintptr_t(15);
        block_ = reinterpret_cast<uint8_t *>(base) + misalign;
    }
    void *get() const { return block_; }
    kx::SfmtRecord &record() const { return kx::sfmt_record(block_); }

  private:
    std::vector<uint8_t> storage_;
    uint8_t *block_;
};

// The forms this processor can run.
std::vector<SfmtPath> paths() {
    std::vector<SfmtPath> p = {SfmtPath::kScalar};
    if (InstructionSet() >= 4) p.push_back(SfmtPath::kSse2);
    return p;
}
const char *name(SfmtPath p) { return p == SfmtPath::kScalar ? "scalar" : "sse2"; }

double unit52(uint64_t v) { return double(v >> 12) * 0x1p-52; }

TEST(Sfmt, PublishedReferenceValues) {
    PublishedSfmt a(1234), b(4321);
    for (uint32_t v : {553293926u, 698755237u, 2442073441u, 4209880924u, 1764362329u}) EXPECT_EQ(a.next32(), v);
    for (uint64_t v : {13610699029048603287ull, 2139471239080732957ull, 415865048097390128ull,
                       7432795050428992553ull})
        EXPECT_EQ(b.next64(), v);
}

// Alone, seeding from a number gives the published streams, over many
// regenerations, on both forms and at every misalignment.
TEST(Sfmt, AloneMatchesThePublishedGenerator) {
    const unsigned outputs = kxtest::iterations(352 * 12);
    for (SfmtPath path : paths())
        for (size_t misalign = 0; misalign < 16; ++misalign)
            for (uint32_t seed : {0u, 1234u, 4321u, 0xFFFFFFFFu}) {
                SCOPED_TRACE(::testing::Message() << name(path) << ", +" << misalign << ", seed " << seed);
                Block blk(misalign);
                ASSERT_TRUE(kx::sfmt_seed(blk.get(), kx::kSfmtBlockBytes, seed, 0, path));
                PublishedSfmt ref(seed);
                for (unsigned n = 0; n < outputs; ++n) ASSERT_EQ(kx::sfmt_next(blk.get(), path), ref.next32()) << n;
                kx::sfmt_seed(blk.get(), kx::kSfmtBlockBytes, seed, 0, path);
                PublishedSfmt ref64(seed);
                for (unsigned n = 0; n < outputs / 2; ++n)
                    ASSERT_EQ(kx::sfmt_double(blk.get(), path), unit52(ref64.next64())) << n;
            }
    SFMTgenRandomInitD(1234, 0);
    PublishedSfmt ref(1234);
    for (int n = 0; n < 1000; ++n) ASSERT_EQ(SFMTgenBRandomD(), ref.next32());
    SFMTgenRandomInitD(4321, 0);
    PublishedSfmt ref64(4321);
    for (int n = 0; n < 1000; ++n) ASSERT_EQ(SFMTgenRandomD(), unit52(ref64.next64()));
}

// The values that pin the combined generator and the array seeding, through
// the exports and through both forms.
TEST(Sfmt, LibraryReferenceValues) {
    struct Case {
        const char *what;
        std::function<void(void *, SfmtPath)> seed;
        std::function<double(void *, SfmtPath)> draw;
        std::vector<double> expected;
    };
    const uint32_t array[4] = {1, 2, 3, 4};
    auto words = [](void *b, SfmtPath p) { return double(kx::sfmt_next(b, p)); };
    auto doubles = [](void *b, SfmtPath p) { return kx::sfmt_double(b, p); };
    auto number = [](uint32_t s, int32_t c) {
        return [=](void *b, SfmtPath p) { kx::sfmt_seed(b, kx::kSfmtBlockBytes, s, c, p); };
    };
    auto by_array = [&](int32_t c) {
        return [=, &array](void *b, SfmtPath p) { kx::sfmt_seed_by_array(b, kx::kSfmtBlockBytes, array, 4, c, p); };
    };
    const Case cases[] = {
        {"number 1 alone", number(1, 0), words, {0xB1B9B8A1, 0x46CB4975, 0xF0017B2D, 0x27372987}},
        {"number 1 combined", number(1, 1), words, {0x7E594865, 0x04BAEA83, 0xFCF81834, 0x86A3B835}},
        {"number 0 alone, doubles", number(0, 0), doubles, {0.9672393217816584, 0.07278474140912872, 0.2900006428745825}},
        {"number 0 combined, doubles", number(0, 1), doubles,
         {0.7559946626314129, 0.5462124916140061, 0.35644845329130614}},
        {"array alone", by_array(0), words, {0x77C3DE4E, 0x21BEF819, 0xA8BCDDD3}},
        {"array combined", by_array(1), words, {0xAC6A47D2, 0x0D6D4787, 0xDE02F492}},
        {"IRandom(1, 6)", number(1, 0), [](void *b, SfmtPath p) { return double(kx::sfmt_irandom(b, 1, 6, p)); },
         {5, 2, 6, 1, 1, 1}},
        {"IRandomX(1, 6)", number(1, 0), [](void *b, SfmtPath p) { return double(kx::sfmt_irandomx(b, 1, 6, p)); },
         {5, 2, 6, 1, 1, 1}},
    };
    for (const Case &c : cases)
        for (SfmtPath path : paths()) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << name(path));
            Block blk(7);
            c.seed(blk.get(), path);
            for (double v : c.expected) EXPECT_EQ(c.draw(blk.get(), path), v);
        }

    SFMTgenRandomInitD(1, 1);
    for (uint32_t v : {0x7E594865u, 0x04BAEA83u, 0xFCF81834u, 0x86A3B835u}) EXPECT_EQ(SFMTgenBRandomD(), v);
    SFMTgenRandomInitD(0, 1);
    for (double v : {0.7559946626314129, 0.5462124916140061, 0.35644845329130614}) EXPECT_EQ(SFMTgenRandomD(), v);
    SFMTgenRandomInitByArrayD(array, 4, 1);
    for (uint32_t v : {0xAC6A47D2u, 0x0D6D4787u, 0xDE02F492u}) EXPECT_EQ(SFMTgenBRandomD(), v);
    SFMTgenRandomInitD(1, 0);
    for (int32_t v : {5, 2, 6, 1, 1, 1}) EXPECT_EQ(SFMTgenIRandomD(1, 6), v);
    SFMTgenRandomInitD(1, 0);
    for (int32_t v : {5, 2, 6, 1, 1, 1}) EXPECT_EQ(SFMTgenIRandomXD(1, 6), v);
}

// Combined, every word is the alone word plus the Mother stream seeded from
// the five values after the state, one step in: across regenerations too.
TEST(Sfmt, CombinedAddsTheMotherStream) {
    for (SfmtPath path : paths())
        for (uint32_t seed : {0u, 77u}) {
            SCOPED_TRACE(::testing::Message() << name(path) << ", seed " << seed);
            uint32_t v = seed;
            for (uint32_t i = 1; i < 352; ++i) v = 1812433253u * (v ^ (v >> 30)) + i;
            uint32_t next[5];
            for (uint32_t i = 0; i < 5; ++i) next[i] = v = 1812433253u * (v ^ (v >> 30)) + 352 + i;
            Mother m{{next[3], next[2], next[1], next[0]}, next[4]};
            m.step();
            Block alone(3), combined(11);
            kx::sfmt_seed(alone.get(), kx::kSfmtBlockBytes, seed, 0, path);
            kx::sfmt_seed(combined.get(), kx::kSfmtBlockBytes, seed, 1, path);
            for (unsigned n = 0; n <= kxtest::iterations(352 * 3); ++n)
                ASSERT_EQ(kx::sfmt_next(combined.get(), path), kx::sfmt_next(alone.get(), path) + m.step()) << n;

            // One Mother step per double, with x(n-1) in the upper half and
            // the carry's halves swapped in the lower half.
            kx::SfmtRecord &r = combined.record();
            for (int n = 0; n < 5; ++n) {
                const uint32_t lo = r.w[r.position / 4], hi = r.w[r.position / 4 + 1];
                const uint32_t rot16 = m.carry << 16 | m.carry >> 16;
                const uint64_t expected = (lo | uint64_t(hi) << 32) + (uint64_t(m.x[3]) << 32) + rot16;
                m.step();
                EXPECT_EQ(kx::sfmt_double(combined.get(), path), unit52(expected)) << n;
                EXPECT_EQ(r.newest, m.x[3]);
                EXPECT_EQ(r.carry, m.carry);
            }
        }
}

// Both forms, both builds and the exports draw one stream in any mix of
// calls; a random mix crosses the regeneration at every offset.
TEST(Sfmt, FormsAgreeOnAnyMixOfCalls) {
    std::mt19937 rng(5);
    const std::vector<SfmtPath> forms = paths();
    for (int32_t combine : {0, 1})
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(::testing::Message() << "combine " << combine << ", round " << round);
            const uint32_t seed = rng();
            std::vector<Block> blocks;
            for (size_t i = 0; i < forms.size(); ++i) blocks.emplace_back(rng() % 16);
            for (size_t i = 0; i < forms.size(); ++i)
                kx::sfmt_seed(blocks[i].get(), kx::kSfmtBlockBytes, seed, combine, forms[i]);
            SFMTgenRandomInitD(seed, combine);
            for (unsigned n = 0; n < kxtest::iterations(3000); ++n) {
                const unsigned op = rng() % 4;
                const int32_t lo = int32_t(rng()), hi = int32_t(rng());
                auto call = [&](const std::function<double(void *, SfmtPath)> &f, SfmtPath path, void *b) {
                    return f(b, path);
                };
                std::function<double(void *, SfmtPath)> f;
                double exported;
                switch (op) {
                case 0:
                    f = [](void *b, SfmtPath p) { return double(kx::sfmt_next(b, p)); };
                    exported = SFMTgenBRandomD();
                    break;
                case 1:
                    f = [](void *b, SfmtPath p) { return kx::sfmt_double(b, p); };
                    exported = SFMTgenRandomD();
                    break;
                case 2:
                    f = [=](void *b, SfmtPath p) { return double(kx::sfmt_irandom(b, lo, hi, p)); };
                    exported = SFMTgenIRandomD(lo, hi);
                    break;
                default:
                    f = [=](void *b, SfmtPath p) { return double(kx::sfmt_irandomx(b, 0, hi & 0xFFF, p)); };
                    exported = SFMTgenIRandomXD(0, hi & 0xFFF);
                    break;
                }
                for (size_t i = 0; i < forms.size(); ++i)
                    ASSERT_EQ(call(f, forms[i], blocks[i].get()), exported) << name(forms[i]) << ", call " << n;
            }
        }
}

TEST(Sfmt, RecordPlacement) {
    for (size_t misalign = 0; misalign < 16; ++misalign) {
        Block blk(misalign);
        auto *block = static_cast<uint8_t *>(blk.get());
        auto *fields = reinterpret_cast<uint8_t *>(&blk.record());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(fields) % 16, 0u);
        EXPECT_GE(fields, block);
        EXPECT_LE(fields + sizeof(kx::SfmtRecord), block + kx::kSfmtBlockBytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blk.record().w) % 16, 0u);
        if (misalign == 0) EXPECT_EQ(reinterpret_cast<uint8_t *>(blk.record().w + 352), block + 1536);
    }
    // The whole block is written by nothing but the record.
    std::vector<uint8_t> guard(kx::kSfmtBlockBytes + 64, 0xA5);
    for (size_t misalign = 0; misalign < 16; ++misalign) {
        std::fill(guard.begin(), guard.end(), 0xA5);
        uint8_t *block = guard.data() + 16 + misalign;
        kx::sfmt_seed(block, kx::kSfmtBlockBytes, 9, 1);
        for (int n = 0; n < 400; ++n) kx::sfmt_double(block);
        const uint8_t *lo = reinterpret_cast<const uint8_t *>(&kx::sfmt_record(block)) - 16;
        for (const uint8_t *p = guard.data(); p < lo; ++p) ASSERT_EQ(*p, 0xA5);
        for (const uint8_t *p = lo + 1536; p < guard.data() + guard.size(); ++p) ASSERT_EQ(*p, 0xA5);
    }
}

TEST(Sfmt, SeededRecordFields) {
    for (SfmtPath path : paths()) {
        Block blk;
        kx::SfmtRecord &r = blk.record();
        kx::sfmt_seed(blk.get(), kx::kSfmtBlockBytes, 5, -7, path);
        EXPECT_EQ(r.combine, 1);
        EXPECT_EQ(r.one, 1.0);
        EXPECT_EQ(r.masks[0], kx::kSfmtSeededMarker);
        EXPECT_EQ(r.level(), InstructionSet());
        const uint32_t factors[4] = {2111111111, 1492, 1776, 5115};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.factors[i].word, factors[i]);
        for (int i = 1; i < 4; ++i) EXPECT_EQ(r.factors[i].upper, 0u);
        EXPECT_EQ(r.position, 0u);
    }
}

// The 353rd word is word 0 of the once-regenerated state; a double needs
// two words and skips a single leftover one.
TEST(Sfmt, RegenerationBoundaries) {
    for (SfmtPath path : paths()) {
        SCOPED_TRACE(name(path));
        Block blk;
        kx::SfmtRecord &r = blk.record();
        kx::sfmt_seed(blk.get(), kx::kSfmtBlockBytes, 4321, 0, path);
        uint32_t first[352], second[352];
        std::memcpy(first, r.w, sizeof first);
        kx::SfmtRecord copy = r;
        kx::sfmt_regenerate_scalar(copy);
        std::memcpy(second, copy.w, sizeof second);

        PublishedSfmt ref(4321);
        for (int n = 0; n < 352; ++n) ASSERT_EQ(kx::sfmt_next(blk.get(), path), ref.next32());
        EXPECT_EQ(r.position, 1408u);
        EXPECT_EQ(kx::sfmt_next(blk.get(), path), second[0]);
        EXPECT_EQ(second[0], ref.next32());

        // One word, then a double from words 1 and 2.
        kx::sfmt_seed(blk.get(), kx::kSfmtBlockBytes, 4321, 0, path);
        EXPECT_EQ(kx::sfmt_next(blk.get(), path), first[0]);
        EXPECT_EQ(kx::sfmt_double(blk.get(), path), unit52(first[1] | uint64_t(first[2]) << 32));
        EXPECT_EQ(kx::sfmt_next(blk.get(), path), first[3]);

        // 351 words, then a double skips word 351 and takes new words 0, 1.
        kx::sfmt_seed(blk.get(), kx::kSfmtBlockBytes, 4321, 0, path);
        for (int n = 0; n < 351; ++n) kx::sfmt_next(blk.get(), path);
        EXPECT_EQ(kx::sfmt_double(blk.get(), path), unit52(second[0] | uint64_t(second[1]) << 32));
        EXPECT_EQ(kx::sfmt_next(blk.get(), path), second[2]);

        // 350 words leave exactly two for a double.
        kx::sfmt_seed(blk.get(), kx::kSfmtBlockBytes, 4321, 0, path);
        for (int n = 0; n < 350; ++n) kx::sfmt_next(blk.get(), path);
        EXPECT_EQ(kx::sfmt_double(blk.get(), path), unit52(first[350] | uint64_t(first[351]) << 32));
        EXPECT_EQ(kx::sfmt_next(blk.get(), path), second[0]);
    }
}

TEST(Sfmt, AnyNonZeroCombineIsOneAndOffIgnoresTheMotherWords) {
    Block one, other;
    kx::sfmt_seed(one.get(), kx::kSfmtBlockBytes, 3, 1);
    std::vector<uint32_t> expected;
    for (int n = 0; n < 20; ++n) expected.push_back(kx::sfmt_next(one.get()));
    for (int32_t combine : {2, -1, INT32_MIN, INT32_MAX}) {
        kx::sfmt_seed(other.get(), kx::kSfmtBlockBytes, 3, combine);
        EXPECT_EQ(other.record().combine, 1);
        for (uint32_t v : expected) EXPECT_EQ(kx::sfmt_next(other.get()), v) << combine;
    }

    const uint32_t array[3] = {9, 8, 7};
    for (bool by_array : {false, true}) {
        Block a, b;
        if (by_array) {
            kx::sfmt_seed_by_array(a.get(), kx::kSfmtBlockBytes, array, 3, 0);
            kx::sfmt_seed_by_array(b.get(), kx::kSfmtBlockBytes, array, 3, 0);
        } else {
            kx::sfmt_seed(a.get(), kx::kSfmtBlockBytes, 3, 0);
            kx::sfmt_seed(b.get(), kx::kSfmtBlockBytes, 3, 0);
        }
        kx::SfmtRecord &r = b.record();
        r.newest = r.carry = 0xFFFFFFFF;
        for (auto &s : r.older) s.word = 0x12345678;
        for (int n = 0; n < 400; ++n) {
            ASSERT_EQ(kx::sfmt_next(a.get()), kx::sfmt_next(b.get()));
            ASSERT_EQ(kx::sfmt_double(a.get()), kx::sfmt_double(b.get()));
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
    Block blk;
    kx::SfmtRecord &r = blk.record();
    kx::sfmt_seed(blk.get(), kx::kSfmtBlockBytes, 0, 0);  // constant fields
    static const uint32_t parity[4] = {0x00000001u, 0x00000000u, 0xE8148000u, 0xD0C7AFA3u};
    uint32_t inner = 0;
    for (int i = 0; i < 4; ++i) inner ^= w[i] & parity[i];
    if (!(__builtin_popcount(inner) & 1)) w[0] ^= 1;
    std::memcpy(r.w, w.data(), 1408);
    kx::sfmt_regenerate_scalar(r);
    return std::vector<uint32_t>(r.w, r.w + 352);
}

TEST(Sfmt, ArraySeedingCounts) {
    kxtest::GuardedPages pages(2);
    for (uint32_t count : {0u, 1u, 4u, 351u, 352u, 353u, 800u}) {
        SCOPED_TRACE(count);
        // The entries end right before the guard page: a read past them faults.
        auto *seeds = reinterpret_cast<uint32_t *>(pages.end()) - count;
        for (uint32_t j = 0; j < count; ++j) seeds[j] = 0x9E3779B9u * (j + 1);
        const std::vector<uint32_t> expected = regenerated(array_state(seeds, count));
        for (SfmtPath path : paths()) {
            Block blk(5);
            kx::sfmt_seed_by_array(blk.get(), kx::kSfmtBlockBytes, count ? seeds : nullptr, int32_t(count), 0, path);
            for (uint32_t n = 0; n < 352; ++n) ASSERT_EQ(kx::sfmt_next(blk.get(), path), expected[n]) << name(path);
        }
        if (count) {
            // Each entry is used: the last one changes the state.
            Block a, b;
            kx::sfmt_seed_by_array(a.get(), kx::kSfmtBlockBytes, seeds, int32_t(count), 0);
            seeds[count - 1] ^= 1;
            kx::sfmt_seed_by_array(b.get(), kx::kSfmtBlockBytes, seeds, int32_t(count), 0);
            EXPECT_NE(std::memcmp(a.record().w, b.record().w, 1408), 0);
        }
    }
    // A negative count reads nothing and seeds as count 0.
    for (int32_t count : {-1, INT32_MIN}) {
        Block zero, negative;
        kx::sfmt_seed_by_array(zero.get(), kx::kSfmtBlockBytes, nullptr, 0, 1);
        kx::sfmt_seed_by_array(negative.get(), kx::kSfmtBlockBytes, nullptr, count, 1);
        for (int n = 0; n < 400; ++n) ASSERT_EQ(kx::sfmt_next(zero.get()), kx::sfmt_next(negative.get())) << count;
    }
    SFMTgenRandomInitByArrayD(nullptr, -5, 0);
    const uint32_t first = SFMTgenBRandomD();
    SFMTgenRandomInitByArrayD(nullptr, 0, 0);
    EXPECT_EQ(SFMTgenBRandomD(), first);
}

TEST(Sfmt, IntervalEdges) {
    Block blk, twin;
    auto reseed = [&] {
        kx::sfmt_seed(blk.get(), kx::kSfmtBlockBytes, 1, 0);
        kx::sfmt_seed(twin.get(), kx::kSfmtBlockBytes, 1, 0);
    };
    auto position = [&] { return blk.record().position; };
    reseed();
    // IRandom draws first, whatever the interval.
    EXPECT_EQ(kx::sfmt_irandom(blk.get(), 7, 7), 7);
    EXPECT_EQ(position(), 4u);
    EXPECT_EQ(kx::sfmt_irandom(blk.get(), 8, 7), INT32_MIN);
    EXPECT_EQ(kx::sfmt_irandom(blk.get(), 1, INT32_MIN), INT32_MIN);
    EXPECT_EQ(position(), 12u);
    // IRandomX draws nothing when max <= min.
    EXPECT_EQ(kx::sfmt_irandomx(blk.get(), 7, 7), 7);
    EXPECT_EQ(kx::sfmt_irandomx(blk.get(), 8, 7), INT32_MIN);
    EXPECT_EQ(position(), 12u);

    // The full range takes the whole word: min + b.
    reseed();
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(kx::sfmt_irandom(blk.get(), INT32_MIN, INT32_MAX), int32_t(kx::sfmt_next(twin.get()) + 0x80000000u));
        EXPECT_EQ(kx::sfmt_irandomx(blk.get(), INT32_MIN, INT32_MAX), int32_t(kx::sfmt_next(twin.get()) + 0x80000000u));
    }
    // Intervals of more than 2^31 values are served, never the sentinel.
    for (int n = 0; n < 2000; ++n) {
        const int32_t a = kx::sfmt_irandom(blk.get(), INT32_MIN, 0), b = kx::sfmt_irandomx(blk.get(), INT32_MIN, 0);
        ASSERT_LE(a, 0);
        ASSERT_LE(b, 0);
        const int32_t c = kx::sfmt_irandom(blk.get(), -1, INT32_MAX), d = kx::sfmt_irandomx(blk.get(), -1, INT32_MAX);
        ASSERT_GE(c, -1);
        ASSERT_GE(d, -1);
    }
    // IRandomX's result is min + the high half of b * L, first call
    // included, whatever length the cache held before.
    for (uint32_t cached : {0u, 6u, 10u}) {
        reseed();
        kx::SfmtRecord &r = blk.record();
        r.interval_length = cached;
        r.interval_limit = cached ? 0xFFFFFFFFu - 4294967296ull % cached : 0;
        for (int32_t span : {6, 10, 10, 6, 1000000}) {
            uint32_t b;
            const uint32_t limit = uint32_t(uint64_t(span) * (4294967296ull / uint64_t(span)) - 1);
            do b = kx::sfmt_next(twin.get());
            while (uint32_t(uint64_t(b) * uint32_t(span)) > limit);
            EXPECT_EQ(kx::sfmt_irandomx(blk.get(), -3, -3 + span - 1), -3 + int32_t((uint64_t(b) * uint32_t(span)) >> 32));
            EXPECT_EQ(r.interval_length, uint32_t(span));
            EXPECT_EQ(r.interval_limit, limit);
        }
    }
}

TEST(Sfmt, ReseedingRestartsTheStream) {
    Block blk;
    std::vector<double> first;
    kx::sfmt_seed(blk.get(), kx::kSfmtBlockBytes, 42, 1);
    for (int n = 0; n < 300; ++n) first.push_back(n % 3 ? kx::sfmt_double(blk.get()) : kx::sfmt_irandomx(blk.get(), 0, n));
    kx::sfmt_seed(blk.get(), kx::kSfmtBlockBytes, 43, 0);
    kx::sfmt_irandomx(blk.get(), 0, 12345);
    kx::sfmt_seed(blk.get(), kx::kSfmtBlockBytes, 42, 1);
#if defined(__x86_64__)
    EXPECT_EQ(blk.record().interval_length, 0u);
#else
    EXPECT_EQ(blk.record().interval_length, 12346u);  // the 32-bit build keeps the cache
#endif
    for (int n = 0; n < 300; ++n)
        EXPECT_EQ(n % 3 ? kx::sfmt_double(blk.get()) : kx::sfmt_irandomx(blk.get(), 0, n), first[size_t(n)]);
}

TEST(Sfmt, SmallBlockIsLeftAlone) {
    Block blk;
    for (uint32_t size : {0u, 16u, 1535u}) {
        EXPECT_FALSE(kx::sfmt_seed(blk.get(), size, 1, 1));
        const uint32_t seeds[1] = {1};
        EXPECT_FALSE(kx::sfmt_seed_by_array(blk.get(), size, seeds, 1, 1));
        const auto *bytes = static_cast<const uint8_t *>(blk.get());
        for (uint32_t i = 0; i < kx::kSfmtBlockBytes; ++i) ASSERT_EQ(bytes[i], 0);
    }
    EXPECT_TRUE(kx::sfmt_seed(blk.get(), 1536, 1, 1));
}

// An all-zero record, as the instance is at load: 352 zero words (doubles
// 0.0), then the stream of seed 0 alone.
TEST(Sfmt, UnseededRecordBecomesTheDefaultStream) {
    for (SfmtPath path : paths()) {
        SCOPED_TRACE(name(path));
        Block blk;
        for (int n = 0; n < 100; ++n) ASSERT_EQ(kx::sfmt_double(blk.get(), path), 0.0);
        for (int n = 0; n < 152; ++n) ASSERT_EQ(kx::sfmt_next(blk.get(), path), 0u);
        PublishedSfmt ref(kx::kSfmtUnseededSeed);
        for (int n = 0; n < 1000; ++n) ASSERT_EQ(kx::sfmt_next(blk.get(), path), ref.next32()) << n;
        EXPECT_EQ(blk.record().combine, 0);
        EXPECT_EQ(blk.record().level(), InstructionSet());
    }
}

}  // namespace
