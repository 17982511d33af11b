#include "strings/case_tail.h"

#include "strings/avx2_begin.h"
namespace kx::avx2 {
#include "strings/case_blocks.h"
}  // namespace kx::avx2

namespace kx {

namespace {

// Both conversions: the letters from first to first + 25 get their case bit
// flipped.
__attribute__((always_inline)) inline void flip_case(char *str, char first) {
    avx2::flip_case_blocks<CaseStores32>(
        str, [first](__m256i block) __attribute__((always_inline)) { return avx2::flip_letter_range(block, first); });
}

}  // namespace

KX_BLOCK_READS void strtolower_avx2(char *str) { flip_case(str, 'A'); }
KX_BLOCK_READS void strtoupper_avx2(char *str) { flip_case(str, 'a'); }

}  // namespace kx
#include "strings/target_end.h"
