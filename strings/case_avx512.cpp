#if defined(__x86_64__)
#include "strings/case_tail.h"

#include "strings/avx512_begin.h"
namespace kx::avx512 {
#include "strings/case_blocks.h"
}  // namespace kx::avx512
// The first blocks, 32 bytes each.
namespace kx::avx512_lead {
using Block = Block32;
#include "strings/block_scan.h"
#include "strings/case_blocks.h"
}  // namespace kx::avx512_lead

namespace kx {

namespace {

// Both conversions: the letters from first to first + 25 get their case bit
// flipped.  The first four blocks are 32 bytes, as in the AVX2 variant:
// 64-byte ones made strings of up to 64 bytes slower to convert and to read
// again.  The rest goes in 64-byte blocks, one compare into a mask register
// and one masked add of flip (+0x20 or -0x20) each; the terminator's block
// is one store under the mask of its changed bytes.
__attribute__((always_inline)) inline void flip_case(char *str, char first, char flip) {
    str = avx512_lead::flip_case_lead<CaseStores32>(
        str, [first](__m256i block)
                 __attribute__((always_inline)) { return avx512_lead::flip_letter_range(block, first); });
    if (!str) return;
    const __m512i shift = _mm512_set1_epi8(char(0x80 - first));
    const __m512i limit = _mm512_set1_epi8(char(-128 + 26));
    const __m512i delta = _mm512_set1_epi8(flip);
    avx512::flip_case_blocks<CaseStores64>(
        str, [&](__m512i block) __attribute__((always_inline)) {
            const uint64_t letters = _mm512_cmplt_epi8_mask(_mm512_add_epi8(block, shift), limit);
            return avx512::ConvertedBits{_mm512_mask_add_epi8(block, letters, block, delta), letters,
                                         avx512::Block::zeros(block) != 0};
        });
}

}  // namespace

KX_BLOCK_READS void strtolower_avx512(char *str) { flip_case(str, 'A', 0x20); }
KX_BLOCK_READS void strtoupper_avx512(char *str) { flip_case(str, 'a', -0x20); }

}  // namespace kx
#include "strings/target_end.h"
#endif
