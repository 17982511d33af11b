#include "strings/case_tail.h"

#include "strings/avx2_begin.h"

namespace kx {

namespace {

// Both conversions: the letters from first to first + 25 get their case bit
// flipped.  x + (0x80 - first) puts those letters at the 26 lowest signed
// byte values, below every other byte, so one signed compare finds them.
// Blocks without the terminator go back whole, changed or not (no branch per
// byte).  The terminator's block is stored after the scan, only up to its
// last changed byte, in pieces of 16, 8, 4, 2 and 1 bytes, so nothing at or
// after the terminator is written.
__attribute__((always_inline)) inline void flip_case(char *str, char first) {
    const __m256i shift = _mm256_set1_epi8(char(0x80 - first));
    const __m256i limit = _mm256_set1_epi8(char(-128 + 26));
    const __m256i case_bit = _mm256_set1_epi8(0x20);
    __m256i changed;
    uint32_t m;  // one bit per changed byte of the terminator's block
    char *p;
    avx2::scan_blocks(
        str, [&](size_t k, auto read) __attribute__((always_inline)) {
            const __m256i block = read(str + k);
            const __m256i letters = _mm256_cmpgt_epi8(limit, _mm256_add_epi8(block, shift));
            changed = _mm256_xor_si256(block, _mm256_and_si256(letters, case_bit));
            const uint32_t z = avx2::Block::zeros(block);
            if (z != 0) [[unlikely]] {
                m = uint32_t(_mm256_movemask_epi8(letters)) & ((z & (0u - z)) - 1);
                p = str + k;
                return true;
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(str + k), changed);
            return false;
        });
    if (m == 0) return;
    __m128i rest = _mm256_castsi256_si128(changed);
    if (m >= 0x8000) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), rest);
        rest = _mm256_extracti128_si256(changed, 1);
        p += 16;
        m >>= 16;
    }
    store_changed_head(p, rest, m);
}

}  // namespace

KX_BLOCK_READS void strtolower_avx2(char *str) { flip_case(str, 'A'); }
KX_BLOCK_READS void strtoupper_avx2(char *str) { flip_case(str, 'a'); }

}  // namespace kx
#include "strings/target_end.h"
