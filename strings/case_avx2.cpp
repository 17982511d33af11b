#include "strings/case_tail.h"

#include "strings/avx2_begin.h"
namespace kx::avx2 {
#include "strings/case_blocks.h"
}  // namespace kx::avx2

namespace kx {

namespace {

// Both conversions: the letters from first to first + 25 get their case bit
// flipped.  x + (0x80 - first) puts those letters at the 26 lowest signed
// byte values, below every other byte, so one signed compare finds them.
__attribute__((always_inline)) inline void flip_case(char *str, char first) {
    const __m256i shift = _mm256_set1_epi8(char(0x80 - first));
    const __m256i limit = _mm256_set1_epi8(char(-128 + 26));
    avx2::flip_case_blocks<CaseStores32>(str, _mm256_set1_epi8(0x20), [&](__m256i block, bool &ends) {
        ends = avx2::Block::zeros(block) != 0;
        return _mm256_cmpgt_epi8(limit, _mm256_add_epi8(block, shift));
    });
}

}  // namespace

KX_BLOCK_READS void strtolower_avx2(char *str) { flip_case(str, 'A'); }
KX_BLOCK_READS void strtoupper_avx2(char *str) { flip_case(str, 'a'); }

}  // namespace kx
#include "strings/target_end.h"
