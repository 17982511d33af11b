// What the two files of the AVX-512 strcmp share: the stops of a block
// pair, the page test (which the AVX-512 stricmp takes too), the result at
// a stop (strings/compare_blocks.h), and the comparison after the first 96 bytes
// (strings/strcmp_rest_avx512.cpp), which strcmp_avx512
// (strings/strcmp_avx512.cpp) goes on with.  Included inside the AVX-512
// region, after strings/avx512_begin.h.
#pragma once

namespace kx::avx512 {

// The stops of one 64-byte block pair as a mask: the bytes where a's byte
// is zero or differs from b's.  A terminator in b alone is a difference,
// so b needs no test of its own.  Two instructions into mask registers: the
// nonzero bytes of a, and the equal ones among them.
__attribute__((always_inline)) inline Mask stops(Vec x, Vec y) {
    return ~_mm512_mask_cmpeq_epi8_mask(_mm512_test_epi8_mask(x, x), x, y);
}
// The same for a 32-byte pair.
__attribute__((always_inline)) inline uint32_t stops(__m256i x, __m256i y) {
    return ~uint32_t(_mm256_mask_cmpeq_epi8_mask(_mm256_test_epi8_mask(x, x), x, y));
}

// Whether the n bytes from a or those from b run into the next page, by
// one test of both: exact, where the usual test of a | b against the page
// end is true for a fifth of all pairs at random places.
__attribute__((always_inline)) inline bool either_crosses(const char *a, const char *b, unsigned n) {
    return (next_page_bit(a, n) | next_page_bit(b, n)) != 0;
}

// result_at, the result at a stop, and the folded comparison the AVX-512
// stricmp goes on with.
#include "strings/compare_blocks.h"

}  // namespace kx::avx512

namespace kx {

// The comparison from offset k on, where a + k is 64-byte aligned and no
// stop lies before k.
KX_BLOCK_READS int32_t compare_from_avx512(const char *a, const char *b, size_t k);

}  // namespace kx
