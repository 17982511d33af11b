#if defined(__x86_64__)
#include "strings/avx512_begin.h"

namespace kx::avx512 {
namespace head {
using Block = Block32Evex;
#include "strings/block_scan.h"
}  // namespace head
namespace {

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

__attribute__((always_inline)) inline int32_t result_at(const char *a, const char *b, size_t i) {
    return int32_t(uint8_t(a[i])) - int32_t(uint8_t(b[i]));
}

}  // namespace
}  // namespace kx::avx512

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

// The comparison from offset k on, where a + k is 64-byte aligned and no
// stop lies before k: rounds of four blocks, then single blocks up to the
// page end that comes first, and the block that meets it by load_block.
// a's blocks, aligned, never span two cache lines or two pages.  The first
// round stands before the loop, as the straight path.
KX_BLOCK_READS __attribute__((noinline)) int32_t compare_from_avx512(const char *a, const char *b, size_t k) {
    using namespace avx512;
    size_t plain_end = k + kWidth * plain_blocks(a + k, b + k);
    if (k + 4 * kWidth <= plain_end) [[likely]] {
        const size_t i = round_stop<false>(a, b, k);
        if (i != kGoesOn) return result_at(a, b, k + i);
        k += 4 * kWidth;
    }
    for (;; plain_end = k + kWidth * plain_blocks(a + k, b + k)) {
        // The test at the bottom: as a for loop GCC tested at the top and
        // jumped to the round's body and back, two taken jumps a round.
        if (k + 4 * kWidth <= plain_end) [[likely]] {
            do {
                const size_t i = round_stop<true>(a, b, k);
                if (i != kGoesOn) return result_at(a, b, k + i);
                k += 4 * kWidth;
            } while (k + 4 * kWidth <= plain_end);
        }
        for (; k < plain_end; k += kWidth) {
            const Mask s = stops(Block::load(a + k), Block::loadu(b + k));
            if (s != 0) [[unlikely]]
                return result_at(a + k, b + k, lowest(s));
        }
        const Mask s = stops(load_block(a + k), load_block(b + k));
        if (s != 0) return result_at(a + k, b + k, lowest(s));
        k += kWidth;
    }
}

}  // namespace

// The first 32 bytes by a ymm read, which a short string is cheaper with
// (a 64-byte read at a random place nearly always spans two cache lines),
// and the 64 after them by a zmm read, before any loop is set up: plain
// reads when both strings' first 96 bytes lie in their pages, load_block
// otherwise.  A string of up to 95 bytes returns from them.  The rest goes
// on where a's blocks are aligned, which looks at up to 63 bytes of each
// string a second time and answers them the same way.
KX_BLOCK_READS int32_t strcmp_avx512(const char *a, const char *b) {
    using namespace avx512;
    constexpr unsigned kHead = head::kWidth, kFirst = kHead + kWidth;
    const uintptr_t x = reinterpret_cast<uintptr_t>(a) & 4095, y = reinterpret_cast<uintptr_t>(b) & 4095;
    if (further(x, y) <= 4096 - kFirst) [[likely]] {
        const uint32_t h = stops(head::Block::loadu(a), head::Block::loadu(b));
        if (h != 0) return result_at(a, b, head::lowest(h));
        const Mask s = stops(Block::loadu(a + kHead), Block::loadu(b + kHead));
        if (s != 0) return result_at(a + kHead, b + kHead, lowest(s));
    } else {
        const uint32_t h = stops(head::load_block(a), head::load_block(b));
        if (h != 0) return result_at(a, b, head::lowest(h));
        const Mask s = stops(load_block(a + kHead), load_block(b + kHead));
        if (s != 0) return result_at(a + kHead, b + kHead, lowest(s));
    }
    return compare_from_avx512(a, b, kFirst - ((reinterpret_cast<uintptr_t>(a) + kFirst) & (kWidth - 1)));
}

}  // namespace kx
#include "strings/target_end.h"
#endif
