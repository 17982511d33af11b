// The SSE2 forms of SFMT-11213: the regeneration on whole 128-bit elements,
// the Mother step on the record's 64-bit slots, and the 52-bit double.
#include <emmintrin.h>

#include "random/sfmt.h"

namespace kx {

namespace {

constexpr int kElements = int(kSfmtWords / 4);
constexpr int kPos1 = 68;

// One step of the recursion: a is the element renewed, b the one POS1
// ahead, r1 and r2 the two renewed last.
__attribute__((target("sse2"), always_inline)) inline __m128i recursion(__m128i a, __m128i b, __m128i r1,
                                                                        __m128i r2, __m128i mask) {
    __m128i z = _mm_xor_si128(a, _mm_slli_si128(a, 3));
    z = _mm_xor_si128(z, _mm_and_si128(_mm_srli_epi32(b, 7), mask));
    z = _mm_xor_si128(z, _mm_srli_si128(r1, 3));
    return _mm_xor_si128(z, _mm_slli_epi32(r2, 14));
}

}  // namespace

// Two loops, so that neither index to b wraps: b runs over the old elements
// 68 to 87 first, then over the renewed 0 to 67.
__attribute__((target("sse2"))) void sfmt_regenerate_sse2(SfmtRecord &r) {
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
        const __m128i x =
            recursion(_mm_load_si128(e + i), _mm_load_si128(e + i + kPos1 - kElements), r1, r2, mask);
        _mm_store_si128(e + i, x);
        r1 = r2;
        r2 = x;
    }
}

// The four words sit in 64-bit slots, so two even-lane multiplications
// form the four products.  The carry and the zero lower half of one after
// it load as one 64-bit number; x(n-1) and the carry store as one.
__attribute__((target("sse2"))) uint32_t sfmt_mother_sse2(SfmtRecord &r) {
    auto *slots = reinterpret_cast<__m128i *>(r.older);
    const auto *factors = reinterpret_cast<const __m128i *>(r.factors);
    const uint32_t result = r.newest;
    const __m128i older = _mm_load_si128(slots);     // x(n-4), x(n-3)
    const __m128i newer = _mm_load_si128(slots + 1);  // x(n-2), x(n-1) with the carry
    _mm_storel_epi64(slots, _mm_unpackhi_epi64(older, older));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(&r.older[1]), newer);
    __m128i sum = _mm_add_epi64(_mm_mul_epu32(older, _mm_load_si128(factors)),
                                _mm_mul_epu32(newer, _mm_load_si128(factors + 1)));
    sum = _mm_add_epi64(sum, _mm_unpackhi_epi64(sum, sum));
    sum = _mm_add_epi64(sum, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&r.carry)));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(&r.newest), sum);
    return result;
}

__attribute__((target("sse2"))) double sfmt_double_sse2(SfmtRecord &r, const uint32_t *words) {
    __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(words));
    if (r.combine) {
        // x(n-1) in the upper half, the carry with its 16-bit halves swapped
        // in the lower half, both from before the step.
        const uint32_t rot16 = r.carry << 16 | r.carry >> 16;
        v = _mm_add_epi64(v, _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(rot16)), _mm_cvtsi32_si128(int(r.newest))));
        sfmt_mother_sse2(r);
    }
    const __m128i bits = _mm_or_si128(_mm_srli_epi64(v, 12), _mm_set_epi32(0, 0, 0x3FF00000, 0));
    _mm_store_sd(&r.last_double, _mm_sub_sd(_mm_castsi128_pd(bits), _mm_set_sd(1.0)));
    return r.last_double;
}

}  // namespace kx
