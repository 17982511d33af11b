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

// The comparison from offset k on, where a + k is 64-byte aligned and no
// stop lies before k.  Rounds of four blocks take one test and branch: the
// OR of the four differences and the minimum of a's four blocks, which is
// zero where one of them ends.  a's blocks, aligned, never span two cache
// lines or two pages; the rounds and single blocks stay clear of b's page
// end too, and the block that meets it is read by load_block.
KX_BLOCK_READS __attribute__((noinline)) int32_t compare_from_avx512(const char *a, const char *b, size_t k) {
    using namespace avx512;
    for (;;) {
        const size_t plain_end = k + kWidth * plain_blocks(a + k, b + k);
        for (; k + 4 * kWidth <= plain_end; k += 4 * kWidth) {
            const Vec a0 = Block::load(a + k), a1 = Block::load(a + k + kWidth), a2 = Block::load(a + k + 2 * kWidth),
                      a3 = Block::load(a + k + 3 * kWidth);
            const Vec b0 = Block::loadu(b + k), b1 = Block::loadu(b + k + kWidth),
                      b2 = Block::loadu(b + k + 2 * kWidth), b3 = Block::loadu(b + k + 3 * kWidth);
            // (x ^ y) | d, a ternary logic function.
            constexpr int kXorOr = 0xBE;
            Vec d = _mm512_xor_si512(a0, b0);
            d = _mm512_ternarylogic_epi64(a1, b1, d, kXorOr);
            d = _mm512_ternarylogic_epi64(a2, b2, d, kXorOr);
            d = _mm512_ternarylogic_epi64(a3, b3, d, kXorOr);
            const Vec z = _mm512_min_epu8(_mm512_min_epu8(a0, a1), _mm512_min_epu8(a2, a3));
            if ((_mm512_test_epi8_mask(d, d) | _mm512_testn_epi8_mask(z, z)) == 0) [[likely]]
                continue;
            Mask s = stops(a0, b0);
            if (s != 0) return result_at(a + k, b + k, lowest(s));
            s = stops(a1, b1);
            if (s != 0) return result_at(a + k + kWidth, b + k + kWidth, lowest(s));
            s = stops(a2, b2);
            if (s != 0) return result_at(a + k + 2 * kWidth, b + k + 2 * kWidth, lowest(s));
            s = stops(a3, b3);
            return result_at(a + k + 3 * kWidth, b + k + 3 * kWidth, lowest(s));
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
