// The Mersenne Twister's SSE2 path: four words per step, both when tempering
// and when regenerating.
#include <emmintrin.h>

#include "random/mersenne.h"

#define KX_SSE2 __attribute__((target("sse2")))

namespace kx {

namespace {

KX_SSE2 inline __m128i load(const uint32_t *p) { return _mm_load_si128(reinterpret_cast<const __m128i *>(p)); }
KX_SSE2 inline void store(void *p, __m128i v) { _mm_store_si128(static_cast<__m128i *>(p), v); }

struct TwistConstants {
    __m128i upper, lower, matrix;
};

// New mt[i..i+3] from the old words cur = mt[i..i+3], next = mt[i+4..i+7]
// and the far words mt[i+397..i+400] (mod 624, read unaligned).
KX_SSE2 inline __m128i twist(__m128i cur, __m128i next, const uint32_t *far, const TwistConstants &k) {
    const __m128i following = _mm_or_si128(_mm_srli_si128(cur, 4), _mm_slli_si128(next, 12));
    const __m128i y = _mm_or_si128(_mm_and_si128(cur, k.upper), _mm_and_si128(following, k.lower));
    const __m128i odd = _mm_srai_epi32(_mm_slli_epi32(y, 31), 31);
    const __m128i far_words = _mm_loadu_si128(reinterpret_cast<const __m128i *>(far));
    return _mm_xor_si128(_mm_xor_si128(_mm_srli_epi32(y, 1), _mm_and_si128(odd, k.matrix)), far_words);
}

// 156 aligned groups of four.  The far position runs from 397 up to 617,
// then once from -3: the leading mirror stands in for the old mt[621..623]
// below mt[0], and the trailing mirror for the new mt[0] after mt[623].
// Each group loads the next aligned group before storing its own, and that
// load becomes the next group's current words.
KX_SSE2 void regenerate(MersenneState &r) {
    const TwistConstants k{_mm_set1_epi32(int(r.upper_mask)), _mm_set1_epi32(int(r.lower_mask)),
                           _mm_set1_epi32(int(r.matrix))};
    uint32_t *mt = r.mt();
    constexpr uint32_t kWrap = kMtWords - kMtMiddle;  // 227: first position whose far word wraps
    constexpr uint32_t kLastUnwrapped = (kWrap / 4 - 1) * 4;  // 220
    __m128i cur = load(mt);
    uint32_t i = 0;
    for (; i <= kLastUnwrapped; i += 4) {
        const __m128i next = load(mt + i + 4);
        store(mt + i, twist(cur, next, mt + i + kMtMiddle, k));
        cur = next;
    }
    store(r.leading_mirror(), load(mt + kMtWords - 4));
    store(r.trailing_mirror(), load(mt));
    for (; i < kMtWords; i += 4) {
        const __m128i next = load(mt + i + 4);
        store(mt + i, twist(cur, next, mt + i - kWrap, k));
        cur = next;
    }
}

}  // namespace

// Tempers the next four state words with the record's masks and lays out
// their doubles under the record's 1.0 (lower 20 mantissa bits zero).
KX_SSE2 void mersenne_refill_sse2(MersenneState &r) {
    const uint32_t s = r.state_index;
    __m128i y = load(r.mt() + s);
    y = _mm_xor_si128(y, _mm_srli_epi32(y, 11));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 7), load(r.temper_b)));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 15), load(r.temper_c)));
    y = _mm_xor_si128(y, _mm_srli_epi32(y, 18));
    store(r.out, y);

    const __m128i one = _mm_load_si128(reinterpret_cast<const __m128i *>(r.one));
    const __m128i zero = _mm_setzero_si128();
    store(&r.dbl[0], _mm_or_si128(_mm_slli_epi64(_mm_unpacklo_epi32(y, zero), 20), one));
    store(&r.dbl[2], _mm_or_si128(_mm_slli_epi64(_mm_unpackhi_epi32(y, zero), 20), one));

    r.buffer_index = 0;
    r.state_index = s + 4;
    if (s + 4 >= kMtWords) {
        regenerate(r);
        r.state_index = 0;
    }
}

}  // namespace kx
