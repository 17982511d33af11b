// The Mersenne Twister for processors below SSE2: the same buffer of four
// words as the SSE2 path, tempered and regenerated one word at a time.
#include "random/mersenne.h"

namespace kx {

namespace {

inline uint32_t twist(uint32_t cur, uint32_t following, uint32_t far) {
    const uint32_t y = (cur & kMtUpperMask) | (following & kMtLowerMask);
    // The matrix term as a mask of the low bit, not a choice: a random bit
    // is a branch mispredicted half the time where there is no CMOV.
    return far ^ (y >> 1) ^ ((0u - (y & 1)) & kMtMatrix);
}

// In place, in increasing order.  The far index wraps once: before it does,
// the new mt[0] goes to the trailing mirror, where the last word finds it.
void regenerate(MersenneState &r) {
    uint32_t *mt = r.mt();
    constexpr uint32_t kWrap = kMtWords - kMtMiddle;  // 227
    for (uint32_t i = 0; i < kWrap; ++i) mt[i] = twist(mt[i], mt[i + 1], mt[i + kMtMiddle]);
    r.trailing_mirror()[0] = mt[0];
    for (uint32_t i = kWrap; i < kMtWords; ++i) mt[i] = twist(mt[i], mt[i + 1], mt[i - kWrap]);
}

}  // namespace

// Regenerates first, so the words tempered are always mt[s..s+3] of a
// renewed state.  The state index stays a multiple of 4 below 624; one torn
// by an unserialised seeding is taken as the group it points into.
KX_KERNEL uint32_t mersenne_refill_scalar(MersenneState &r, uint32_t w) {
    uint32_t s = r.state_index & ~3u;
    if (s >= kMtWords) {
        regenerate(r);
        s = 0;
    }
    // The doubles under the record's own exponent, as the SSE2 path does:
    // an unseeded record, whose 1.0 is still zero, thus yields 0.0 on either.
    uint32_t one[2];
    __builtin_memcpy(one, &r.one[0], 8);
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t t = mt_temper(r.mt()[s + k]);
        r.out[k] = t;
        const uint32_t halves[2] = {t << 20, one[1] | t >> 12};
        __builtin_memcpy(&r.dbl[k], halves, 8);
    }
    r.state_index = s + 4;
    r.buffer_index = 0;
    return w;
}

}  // namespace kx
