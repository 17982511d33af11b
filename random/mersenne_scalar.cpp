// The Mersenne Twister for processors below SSE2: one word per call.
#include "random/mersenne.h"

namespace kx {

namespace {

inline uint32_t twist(uint32_t cur, uint32_t following, uint32_t far) {
    const uint32_t y = (cur & kMtUpperMask) | (following & kMtLowerMask);
    return far ^ (y >> 1) ^ (y & 1 ? kMtMatrix : 0);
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

uint32_t mersenne_next_scalar(MersenneState &r) {
    if (r.state_index >= kMtWords) {
        regenerate(r);
        r.state_index = 0;
    }
    const uint32_t t = mt_temper(r.mt()[r.state_index++]);
    const uint32_t w = r.out[0];
    r.out[0] = t;
    // Under the record's own exponent, as the SSE2 path does: an unseeded
    // record, whose 1.0 is still zero, thus yields 0.0 on either path.
    uint64_t one;
    __builtin_memcpy(&one, &r.one[0], 8);
    const uint64_t bits = one | (uint64_t(t) << 20);
    __builtin_memcpy(&r.dbl[0], &bits, 8);
    return w;
}

}  // namespace kx
