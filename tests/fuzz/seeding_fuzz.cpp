// The generators' seeding from arrays: any count and contents.  The array
// ends right before a guard page, so a read past count entries faults.  Two
// seedings with the same input give the same stream; the Mersenne Twister's
// stream is also the reference MT19937 one for that array.
//
// Input: one control byte (bit 0: SFMT combine; bit 1: a negative count for
// the Mersenne Twister; the SFMT's negative counts are left to the
// implementation, so they are not fuzzed), then the words.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdint.h>
#include <vector>

#include "korvan.h"
#include "support/guard_page.h"

namespace {

// The published MT19937 seeding from an array, and its outputs.
struct ReferenceMt {
    uint32_t mt[624];
    int i = 624;
    explicit ReferenceMt(const uint32_t *key, int32_t n) {
        mt[0] = 19650218u;
        for (int k = 1; k < 624; ++k) mt[k] = 1812433253u * (mt[k - 1] ^ (mt[k - 1] >> 30)) + uint32_t(k);
        if (n <= 0) return;  // a count of 0 or less leaves the state of 19650218
        int a = 1, b = 0;
        for (int k = 624 > n ? 624 : n; k; --k) {
            mt[a] = (mt[a] ^ ((mt[a - 1] ^ (mt[a - 1] >> 30)) * 1664525u)) + key[b] + uint32_t(b);
            if (++a >= 624) {
                mt[0] = mt[623];
                a = 1;
            }
            if (++b >= n) b = 0;
        }
        for (int k = 623; k; --k) {
            mt[a] = (mt[a] ^ ((mt[a - 1] ^ (mt[a - 1] >> 30)) * 1566083941u)) - uint32_t(a);
            if (++a >= 624) {
                mt[0] = mt[623];
                a = 1;
            }
        }
        mt[0] = 0x80000000u;
    }
    uint32_t next() {
        if (i >= 624) {
            for (int k = 0; k < 624; ++k) {
                const uint32_t y = (mt[k] & 0x80000000u) | (mt[(k + 1) % 624] & 0x7FFFFFFFu);
                mt[k] = mt[(k + 397) % 624] ^ (y >> 1) ^ (y & 1 ? 0x9908B0DFu : 0);
            }
            i = 0;
        }
        uint32_t y = mt[i++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        return y ^ (y >> 18);
    }
};

[[noreturn]] void fail(const char *what, int32_t count, int at) {
    std::fprintf(stderr, "%s: count %d, output %d differs\n", what, int(count), at);
    std::abort();
}

constexpr int kDraws = 1400;  // past two regenerations of either generator

template <typename Seed, typename Draw>
std::vector<uint32_t> stream(Seed seed, Draw draw) {
    seed();
    std::vector<uint32_t> out(kDraws);
    for (uint32_t &v : out) v = draw();
    return out;
}

// How many reference outputs the Mersenne Twister's stream is ahead of
// MT19937 after an array seeding: 1 on the SSE2 path, 0 on the 32-bit
// scalar path.  Read once from the array 0x123, 0x234, 0x345, 0x456.
int mersenne_lead() {
    static const int lead = [] {
        const uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
        MersenneRandomInitByArrayD(key, 4);
        return MersenneBRandomD() == 955945823u ? 1 : 0;
    }();
    return lead;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static kxtest::GuardedPages pages(4);
    if (size == 0) return 0;
    const uint8_t control = data[0];
    const size_t words = std::min<size_t>((size - 1) / 4, size_t(pages.end() - pages.begin()) / 4);
    uint32_t *seeds = reinterpret_cast<uint32_t *>(pages.end()) - words;
    std::memcpy(seeds, data + 1, words * 4);
    const int32_t count = int32_t(words);
    const int lead = mersenne_lead();

    const int32_t mcount = control & 2 ? -1 - int32_t(control >> 2) : count;
    auto mersenne = [&] { return stream([&] { MersenneRandomInitByArrayD(seeds, mcount); }, MersenneBRandomD); };
    const std::vector<uint32_t> m1 = mersenne(), m2 = mersenne();
    if (m1 != m2) fail("MersenneRandomInitByArrayD twice", mcount, 0);
    ReferenceMt ref(seeds, mcount);
    for (int k = 0; k < lead; ++k) ref.next();
    for (int k = 0; k < kDraws; ++k)
        if (m1[k] != ref.next()) fail("MersenneRandomInitByArrayD against MT19937", mcount, k);

    const int32_t combine = control & 1 ? int32_t(control | 0x80000000u) : 0;  // any non-zero is 1
    auto sfmt = [&](int32_t c) { return stream([&] { SFMTgenRandomInitByArrayD(seeds, count, c); }, SFMTgenBRandomD); };
    const std::vector<uint32_t> s1 = sfmt(combine), s2 = sfmt(combine);
    if (s1 != s2) fail("SFMTgenRandomInitByArrayD twice", count, 0);
    if (combine && sfmt(1) != s1) fail("SFMTgenRandomInitByArrayD, combine other than 1", count, 0);
    return 0;
}
