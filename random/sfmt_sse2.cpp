// The SSE2 regeneration of SFMT-11213, on whole 128-bit elements.  (The
// SSE2 double is in random/sfmt.h, where korvan64 inlines it.)
#include <emmintrin.h>

#include "random/sfmt.h"

namespace kx {

namespace {

constexpr int kElements = int(kSfmtWords / 4);
constexpr int kPos1 = 68;

// One step of the recursion: a is the element renewed, b the one POS1
// ahead, r1 and r2 the two renewed last.
__attribute__((target("sse2"), always_inline)) inline __m128i recursion(__m128i a, __m128i b, __m128i r1, __m128i r2,
                                                                        __m128i mask) {
    __m128i z = _mm_xor_si128(a, _mm_slli_si128(a, 3));
    z = _mm_xor_si128(z, _mm_and_si128(_mm_srli_epi32(b, 7), mask));
    z = _mm_xor_si128(z, _mm_srli_si128(r1, 3));
    return _mm_xor_si128(z, _mm_slli_epi32(r2, 14));
}

}  // namespace

// Two loops, so that neither index to b wraps: b runs over the old elements
// 68 to 87 first, then over the renewed 0 to 67.
KX_SSE2 void sfmt_regenerate_sse2(SfmtRecord &r) {
    auto *e = reinterpret_cast<__m128i *>(r.w);
    const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i *>(r.masks));
    __m128i r1 = _mm_load_si128(e + kElements - 2);
    __m128i r2 = _mm_load_si128(e + kElements - 1);
    int i = 0;
    for (; i < kElements - kPos1; ++i) {
        const __m128i x = recursion(_mm_load_si128(e + i), _mm_load_si128(e + i + kPos1), r1, r2, mask);
        _mm_store_si128(e + i, x);
        r1 = r2;
        r2 = x;
    }
    for (; i < kElements; ++i) {
        const __m128i x = recursion(_mm_load_si128(e + i), _mm_load_si128(e + i + kPos1 - kElements), r1, r2, mask);
        _mm_store_si128(e + i, x);
        r1 = r2;
        r2 = x;
    }
}

}  // namespace kx
