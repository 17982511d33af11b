// Case conversion and UTF-8 counting as a user writes them for AVX-512
// (F and BW): strlen, then 64 bytes per step with intrinsics and mask
// registers, then the bytes left in one masked step.
#include <immintrin.h>
#include <string.h>

#include "peer.h"

namespace {

// Adds Flip to the bytes in [First, First + 25].
template <char First, int Flip>
void convert(char *str) {
    const size_t n = strlen(str);
    char *p = str;
    const __m512i first = _mm512_set1_epi8(First), span = _mm512_set1_epi8(25), flip = _mm512_set1_epi8(char(Flip));
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i v = _mm512_loadu_si512(p + i);
        const __mmask64 in = _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, first), span);
        _mm512_storeu_si512(p + i, _mm512_mask_add_epi8(v, in, v, flip));
    }
    if (i < n) {
        const __mmask64 tail = (1ull << (n - i)) - 1;  // n - i < 64
        const __m512i v = _mm512_maskz_loadu_epi8(tail, p + i);
        const __mmask64 in = _mm512_mask_cmple_epu8_mask(tail, _mm512_sub_epi8(v, first), span);
        _mm512_mask_storeu_epi8(p + i, in, _mm512_add_epi8(v, flip));
    }
}

void lower(char *str) { convert<'A', 0x20>(str); }
void upper(char *str) { convert<'a', -0x20>(str); }

// Characters are the bytes that are not continuation bytes (10xxxxxx, which
// as signed bytes are -128..-65).
size_t utf8(const char *str) {
    const size_t n = strlen(str);
    const __m512i limit = _mm512_set1_epi8(-65);
    size_t count = 0, i = 0;
    for (; i + 64 <= n; i += 64)
        count += size_t(__builtin_popcountll(_mm512_cmpgt_epi8_mask(_mm512_loadu_si512(str + i), limit)));
    if (i < n) {
        const __mmask64 tail = (1ull << (n - i)) - 1;  // n - i < 64
        count += size_t(
            __builtin_popcountll(_mm512_mask_cmpgt_epi8_mask(tail, _mm512_maskz_loadu_epi8(tail, str + i), limit)));
    }
    return count;
}

}  // namespace

KXB_PEER_EXPORT = {.name = "strlen + AVX-512 loop", .flags = KXB_FLAGS, .lower = lower, .upper = upper, .utf8 = utf8};
