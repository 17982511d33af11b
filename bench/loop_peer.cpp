// Case conversion and UTF-8 counting as a user writes them for AVX2: strlen,
// then 32 bytes per step with intrinsics, then the bytes left one by one.
#include <immintrin.h>
#include <string.h>

#include "peer.h"

namespace {

// Adds 0x20 to the bytes in [first, first + 25] (to lower: 'A'; to upper:
// 'a', with the sign of the flip taken by the caller).
template <char First, int Flip>
void convert(char *str) {
    const size_t n = strlen(str);
    unsigned char *p = reinterpret_cast<unsigned char *>(str);
    // Bytes shifted so that the range starts at -128; one signed compare
    // then finds it.
    const __m256i shift = _mm256_set1_epi8(char(-128 - First));
    const __m256i last = _mm256_set1_epi8(char(-128 + 25));
    const __m256i flip = _mm256_set1_epi8(char(Flip));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i));
        const __m256i out_of_range = _mm256_cmpgt_epi8(_mm256_add_epi8(v, shift), last);
        const __m256i delta = _mm256_andnot_si256(out_of_range, flip);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + i), _mm256_add_epi8(v, delta));
    }
    for (; i < n; ++i)
        if (unsigned(p[i] - First) < 26u) p[i] = uint8_t(p[i] + Flip);
}

void lower(char *str) { convert<'A', 0x20>(str); }
void upper(char *str) { convert<'a', -0x20>(str); }

// Characters are the bytes that are not continuation bytes (10xxxxxx, which
// as signed bytes are -128..-65).
size_t utf8(const char *str) {
    const size_t n = strlen(str);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(str);
    const __m256i limit = _mm256_set1_epi8(-65);
    size_t count = 0, i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i));
        count += size_t(__builtin_popcount(uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(v, limit)))));
    }
    for (; i < n; ++i) count += (p[i] & 0xC0) != 0x80;
    return count;
}

}  // namespace

KXB_PEER_EXPORT = {.name = "strlen + AVX2 loop", .flags = KXB_FLAGS, .lower = lower, .upper = upper, .utf8 = utf8};
