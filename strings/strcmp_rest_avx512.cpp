// The AVX-512 strcmp after its first 96 bytes: rounds of four 64-byte
// blocks.  A file of its own, compiled with every vector register free,
// where strings/strcmp_avx512.cpp keeps to registers 16 to 31: the shorter
// VEX encodings of registers 0 to 15 measured faster in this loop.
#if defined(__x86_64__)
#include "strings/avx512_begin.h"
#include "strings/strcmp_avx512.h"

namespace kx {

namespace {

constexpr size_t kGoesOn = ~size_t(0);

// b's 64 bytes at p as two 32-byte reads: a's blocks in the loop are
// aligned, so b's are not, and an unaligned 64-byte read always spans two
// cache lines where only half of the 32-byte ones do.  In the loop, where
// both strings stream from the second-level cache, whole reads measured
// slower; in the first round, which a string of a few hundred bytes ends
// in, they measured faster (docs/bench/avx512.md).
__attribute__((always_inline)) inline avx512::Vec read_halves(const char *p) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
                  high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    return avx512::Vec(__builtin_shufflevector(__v4di(low), __v4di(high), 0, 1, 2, 3, 4, 5, 6, 7));
}

// The first stop among the four block pairs at offset k, as an offset
// from k, or kGoesOn.  One test and branch for the four: the OR of their
// differences, d | (x ^ y) one ternary logic instruction a block with d its
// destination, so that a's block needs no copy, and the minimum of a's
// blocks, which is zero where one of them ends.  a + k is 64-byte aligned;
// Halves reads b's blocks by read_halves.
template <bool Halves>
__attribute__((always_inline)) inline size_t round_stop(const char *a, const char *b, size_t k) {
    using namespace avx512;
    constexpr int kOrXor = 0xF6;
    Vec x[4], y[4];
#pragma GCC unroll 4
    for (unsigned j = 0; j < 4; ++j) {
        x[j] = Block::load(a + k + j * kWidth);
        y[j] = Halves ? read_halves(b + k + j * kWidth) : Block::loadu(b + k + j * kWidth);
    }
    Vec d = Block::bit_xor(x[0], y[0]), z = x[0];
#pragma GCC unroll 4
    for (unsigned j = 1; j < 4; ++j) {
        d = _mm512_ternarylogic_epi64(d, x[j], y[j], kOrXor);
        z = Block::min(z, x[j]);
    }
    if ((Block::has_bit(d, d) | Block::zeros(z)) == 0) [[likely]]
        return kGoesOn;
#pragma GCC unroll 4
    for (unsigned j = 0; j < 3; ++j) {
        const Mask s = stops(x[j], y[j]);
        if (s != 0) return j * kWidth + lowest(s);
    }
    return 3 * kWidth + lowest(stops(x[3], y[3]));
}

}  // namespace

// Rounds of four blocks, then single blocks up to the page end that comes
// first, and the block that meets it by load_block.  a's blocks, aligned,
// never span two cache lines or two pages.  The first round stands before
// the loop, as the straight path, behind the page test of the first blocks
// (six instructions, where counting the plain blocks, as the loop does,
// took seventeen).
KX_BLOCK_READS int32_t compare_from_avx512(const char *a, const char *b, size_t k) {
    using namespace avx512;
    if (!either_crosses(a + k, b + k, 4 * kWidth)) [[likely]] {
        const size_t i = round_stop<false>(a, b, k);
        if (i != kGoesOn) return result_at<false>(a, b, k + i);
        k += 4 * kWidth;
    }
    for (size_t plain_end;;) {
        plain_end = k + kWidth * plain_blocks(a + k, b + k);
        // The test at the bottom: as a for loop GCC tested at the top and
        // jumped to the round's body and back, two taken jumps a round.
        if (k + 4 * kWidth <= plain_end) [[likely]] {
            do {
                const size_t i = round_stop<true>(a, b, k);
                if (i != kGoesOn) return result_at<false>(a, b, k + i);
                k += 4 * kWidth;
            } while (k + 4 * kWidth <= plain_end);
        }
        for (; k < plain_end; k += kWidth) {
            const Mask s = stops(Block::load(a + k), Block::loadu(b + k));
            if (s != 0) [[unlikely]]
                return result_at<false>(a + k, b + k, lowest(s));
        }
        const Mask s = stops(load_block(a + k), load_block(b + k));
        if (s != 0) return result_at<false>(a + k, b + k, lowest(s));
        k += kWidth;
    }
}

}  // namespace kx
#include "strings/target_end.h"
#endif
