// The Mother step on SSE2: the four products two at a time, no branch.
#include <emmintrin.h>

#include "random/mother.h"

namespace kx {

__attribute__((target("sse2"))) uint32_t mother_step_sse2(MotherState &r) {
    const __m128i words = _mm_load_si128(reinterpret_cast<const __m128i *>(r.x));
    const __m128i factors = _mm_load_si128(reinterpret_cast<const __m128i *>(r.factors));
    const uint32_t w = r.x[3];
    // The shift: the words go back one field lower, the oldest into scratch.
    _mm_storel_epi64(reinterpret_cast<__m128i *>(&r.scratch), words);
    // MOVHPS: an 8-byte store that asks no alignment of x[1].
    _mm_storeh_pi(reinterpret_cast<__m64 *>(&r.x[1]), _mm_castsi128_ps(words));

    const __m128i even = _mm_mul_epu32(words, factors);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(words, 32), _mm_srli_epi64(factors, 32));
    __m128i sum = _mm_add_epi64(even, odd);
    sum = _mm_add_epi64(sum, _mm_unpackhi_epi64(sum, sum));
    // The carry and the zero word after it load as one 64-bit addend.
    sum = _mm_add_epi64(sum, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&r.carry)));
    // Low half the new x(n-1), high half the new carry: one 8-byte store.
    _mm_storel_epi64(reinterpret_cast<__m128i *>(&r.x[3]), sum);

    const __m128i one = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&r.one));
    const __m128i dbl = _mm_or_si128(_mm_srli_epi64(_mm_slli_epi64(sum, 32), 12), one);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(&r.newest), dbl);
    return w;
}

}  // namespace kx
