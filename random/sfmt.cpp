// SFMT-11213: the constant table and the seedings.
#include "random/sfmt.h"

namespace kx {

constinit const SfmtConstants sfmt_constants = {
    {2111111111, 1492, 1776, 5115},
    {0xEFFFF7FBu, 0xFFFFFFEFu, 0xDFDFBFFFu, 0x7FFFDBFDu},
    {0x00000001u, 0x00000000u, 0xE8148000u, 0xD0C7AFA3u},
};

namespace {

constexpr uint32_t kMiddle = 172, kLag = 7;

// Adding i moves the chain off zero: from seed 0, word 1 is init_step(0, 1) = 1.
constexpr uint32_t init_step(uint32_t prev, uint32_t i) { return 1812433253u * (prev ^ (prev >> 30)) + i; }
constexpr uint32_t f1(uint32_t x) { return (x ^ (x >> 27)) * 1664525u; }
constexpr uint32_t f2(uint32_t x) { return (x ^ (x >> 27)) * 1566083941u; }
// One subtraction is enough: the largest argument below is 351 + 351 = 702, under 2 * 352.
constexpr uint32_t wrap(uint32_t i) { return i >= kSfmtWords ? i - kSfmtWords : i; }

// Folds the 32 bits onto bit 0: 7 becomes 6, then 5, whose bit 0 says odd.
bool odd_parity(uint32_t x) {
    x ^= x >> 16;
    x ^= x >> 8;
    x ^= x >> 4;
    x ^= x >> 2;
    x ^= x >> 1;
    return x & 1;
}

// The parity vector guarantees the period 2^11213 - 1 only for states whose
// inner product with it is odd; flipping one bit of the parity's lowest set
// bit makes it odd without changing anything else.
void certify_period(SfmtRecord &r) {
    const uint32_t *parity = sfmt_constants.parity;
    uint32_t inner = 0;
    for (int i = 0; i < 4; ++i) inner ^= r.w[i] & parity[i];
    if (odd_parity(inner)) return;
    for (int i = 0; i < 4; ++i)
        if (parity[i]) {
            // x & -x isolates the lowest set bit; parity[0] is 1, so bit 0 of w[0] flips.
            r.w[i] ^= parity[i] & (0u - parity[i]);
            return;
        }
}

}  // namespace

// The step returns x(n-1) from before it, so each call adds the word the previous step made.
KX_KERNEL uint32_t sfmt_combined(SfmtRecord &r, uint32_t word) { return word + sfmt_mother_step(r); }

// Call after a fill: certification adjusts the filled words. masks[0] is also the seeded marker,
// without which sfmt_regenerate would restart with the default seed.
void sfmt_set_constants(SfmtRecord &r, int32_t level) {
    for (int i = 0; i < 4; ++i) {
        r.factors[i].word = uint32_t(sfmt_constants.factors[i]);
        r.factors[i].upper = uint32_t(sfmt_constants.factors[i] >> 32);
        r.masks[i] = sfmt_constants.masks[i];
    }
    r.factors[0].upper = uint32_t(level);
    r.one = 1.0;
#if defined(__x86_64__)
    r.interval_length = 0;
#endif
    certify_period(r);
}

void sfmt_fill(SfmtRecord &r, uint32_t seed, int32_t combine) {
    r.combine = combine != 0;
    uint32_t v = seed;
    r.w[0] = v;
    for (uint32_t i = 1; i < kSfmtWords; ++i) r.w[i] = v = init_step(v, i);
    // The chain runs on past the state: index 352 gives newest, 353 to 355 older[2] down to
    // older[0], 356 the carry.
    uint32_t i = kSfmtWords;
    r.newest = v = init_step(v, i++);
    for (int k = 2; k >= 0; --k) r.older[k].word = v = init_step(v, i++);
    r.carry = init_step(v, i);
}

void sfmt_fill_by_array(SfmtRecord &r, const uint32_t *seeds, int32_t count, int32_t combine) {
    r.combine = combine != 0;
    const uint32_t n = count < 0 ? 0 : uint32_t(count);
    uint32_t v = n;
    for (uint32_t i = 0; i < kSfmtWords; ++i) r.w[i] = v = init_step(v, i);

    uint32_t *w = r.w;
    // Every seed is used and at least 351 steps run: 2 seeds take 351, 1000 seeds take 1000.
    const uint32_t steps = n > kSfmtWords - 1 ? n : kSfmtWords - 1;
    uint32_t i = 1, last = 0;
    for (uint32_t j = 0; j < steps; ++j) {
        const uint32_t mid = wrap(i + kMiddle), far = wrap(i + kMiddle + kLag), prev = wrap(i + kSfmtWords - 1);
        uint32_t x = f1(w[i] ^ w[mid] ^ w[prev]);
        w[mid] += x;
        if (j < n) x += seeds[j];
        x += i;
        w[far] += x;
        w[i] = x;
        i = wrap(i + 1);
    }
    for (uint32_t j = 0; j < kSfmtWords; ++j) {
        const uint32_t mid = wrap(i + kMiddle), far = wrap(i + kMiddle + kLag), prev = wrap(i + kSfmtWords - 1);
        uint32_t x = f2(w[i] + w[mid] + w[prev]);
        w[mid] ^= x;
        x -= i;
        w[far] ^= x;
        w[i] = last = x;
        i = wrap(i + 1);
    }
    // Alone, the Mother words stay as they were, since no output reads them. Combined, they add
    // w[0], w[2], w[4], w[6] and w[8] to a chain from the last word mixed.
    if (r.combine) {
        uint32_t e = f2(last);
        r.newest = w[0] + e;
        for (uint32_t k = 1; k <= 3; ++k) {
            e = f2(e) + k;
            r.older[3 - k].word = w[2 * k] + e;
        }
        e = f2(e) + 4;
        r.carry = w[8] + e;
    }
}

}  // namespace kx
