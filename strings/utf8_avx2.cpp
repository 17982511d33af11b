#include "strings/avx2_begin.h"

namespace kx {

namespace {

// One bit per byte of b that starts a character: every byte but 0x80 to
// 0xBF, which as signed bytes are -128 to -65.  The terminator is one too;
// only the bits below it count.
__attribute__((always_inline)) inline uint32_t starts(__m256i b) {
    return uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(b, _mm256_set1_epi8(-65))));
}
// The bits below the lowest set bit of z, which is not 0.  Through the bit
// count and a shift, so that valgrind sees these bits as set from the
// bytes up to the terminator alone (it takes a carry or borrow out of the
// bytes after it as uncertain).
__attribute__((always_inline)) inline uint32_t below_lowest(uint32_t z) {
    return (1u << unsigned(__builtin_ctz(z))) - 1;
}

}  // namespace

// Two compares and a population count per 32 bytes; no decoding.  Only the
// terminator's block masks its bits, so the loop's exit test is on the
// zero bytes alone.  The first block is read before the scan's set-up, so a
// string shorter than 32 bytes costs one read and two compares.
KX_BLOCK_READS size_t count_utf8_avx2(const char *str) {
    using avx2::Block;
    const __m256i first = avx2::load_block(str);
    const uint32_t z0 = Block::zeros(first);
    if (z0 != 0) return unsigned(__builtin_popcount(starts(first) & below_lowest(z0)));
    size_t count = unsigned(__builtin_popcount(starts(first))), total;
    const char *const rest = str + 32;
    avx2::scan_blocks(
        rest, [&](size_t k, auto read) __attribute__((always_inline)) {
            const __m256i b = read(rest + k);
            const uint32_t z = Block::zeros(b);
            if (z != 0) [[unlikely]] {
                total = count + unsigned(__builtin_popcount(starts(b) & below_lowest(z)));
                return true;
            }
            count += unsigned(__builtin_popcount(starts(b)));
            return false;
        });
    return total;
}

}  // namespace kx
#include "strings/target_end.h"
