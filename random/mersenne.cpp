#include "random/mersenne.h"

namespace kx {

void mersenne_reset(MersenneState &r, uint32_t seed, int32_t level) {
    // Nothing survives a seeding: buffer, indices, interval cache, path.
    r = MersenneState{};
    r.buffer_index = 4;
    r.level = level;
    for (int k = 0; k < 4; ++k) {
        r.temper_b[k] = kMtTemperB;
        r.temper_c[k] = kMtTemperC;
    }
    r.one[0] = r.one[1] = 1.0;
    r.upper_mask = kMtUpperMask;
    r.lower_mask = kMtLowerMask;
    r.matrix = kMtMatrix;

    uint32_t *mt = r.mt();
    mt[0] = seed;
    for (uint32_t i = 1; i < kMtWords; ++i) mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + i;
    r.state_index = kMtWords;
}

void mersenne_mix_array(MersenneState &r, const uint32_t *seeds, int32_t count) {
    if (count <= 0) return;
    uint32_t *mt = r.mt();
    const uint32_t n = uint32_t(count);
    uint32_t i = 1, j = 0;
    // Every array word is used once in order, and again from the start
    // while the 624 state words are not yet all touched.
    for (uint32_t k = n > kMtWords ? n : kMtWords; k; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + seeds[j] + j;
        if (++i >= kMtWords) {
            mt[0] = mt[kMtWords - 1];
            i = 1;
        }
        if (++j >= n) j = 0;
    }
    for (uint32_t k = kMtWords - 1; k; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - i;
        if (++i >= kMtWords) {
            mt[0] = mt[kMtWords - 1];
            i = 1;
        }
    }
    mt[0] = 0x80000000u;  // a state that cannot be all zero
}

}  // namespace kx
