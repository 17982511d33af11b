#include "strings/two_way.h"

#include "strings/avx2_begin.h"

namespace kx::avx2 {
#include "strings/strstr_blocks.h"

namespace {

__attribute__((always_inline)) inline uint32_t equal_bits(__m256i block, __m256i bytes) {
    return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, bytes)));
}

// The bits below the lowest set bit of z; all of them when z is 0.
__attribute__((always_inline)) inline uint32_t below_first(uint32_t z) { return (z & (0u - z)) - 1; }

// How far search_short looks: four blocks.
inline constexpr size_t kShortReach = 128;

// The search of the haystack's first kShortReach bytes when the needle ends
// within its first 32, the haystack lies kShortReach + 32 bytes clear of
// the end of its page and the needle 32, as in most calls on short
// strings: each block read once, the candidates by the needle's first
// bytes, each compared at once with the 32 bytes from it, of which only the
// needle's length counts.  Those stay in the page; a needle that runs past
// the haystack's end meets its terminator first, which no needle byte
// equals, so the bytes after it never count.  Nothing of the scan is set
// up.  True with found when it decided; false when the scan must go on
// from kShortReach (no terminator and no occurrence before it) or, at
// start false, from the beginning.
__attribute__((always_inline)) inline bool search_short(const char *haystack, const char *needle, char *&found,
                                                        bool &start) {
    const uintptr_t h_at = reinterpret_cast<uintptr_t>(haystack) & 4095,
                    n_at = reinterpret_cast<uintptr_t>(needle) & 4095;
    start = false;
    if ((h_at > 4096 - kShortReach - 32) | (n_at > 4096 - 32)) return false;
    const __m256i head = Block::loadu(needle);
    const uint32_t nz = Block::zeros(head);
    if (nz == 0) return false;
    found = const_cast<char *>(haystack);
    if (nz & 1) return true;  // the empty needle
    found = nullptr;
    const uint32_t needle_bytes = below_first(nz);
    const __m256i first = _mm256_set1_epi8(needle[0]), second = _mm256_set1_epi8(needle[1]);
    // Each candidate of a block, lowest first, compared with the 32 bytes
    // from it; the found one in found.
    const auto first_whole = [&](uint32_t c, const char *p) __attribute__((always_inline)) {
        for (; c != 0; c &= c - 1) {
            const char *q = p + lowest(c);
            if ((~equal_bits(Block::loadu(q), head) & needle_bytes) == 0) {
                found = const_cast<char *>(q);
                return true;
            }
        }
        return false;
    };
    // In the first block the first byte alone: a string that ends there has
    // few candidates, and the second compare would only lengthen the path
    // to its answer.
    const __m256i block = Block::loadu(haystack);
    const uint32_t z = Block::zeros(block);
    if (first_whole(equal_bits(block, first) & below_first(z), haystack) || z != 0) return true;
    // After it, a block goes on at once when neither a pair of the needle's
    // first two bytes (the second read one byte further, which stays in
    // the page) nor the terminator is in it: one test per block.  A one-byte
    // needle, which that test does not serve, goes to the scan.
    if (nz & 2) return false;
#pragma GCC unroll 3
    for (size_t k = 32; k < kShortReach; k += 32) {
        const __m256i b = Block::loadu(haystack + k), after = Block::loadu(haystack + k + 1);
        const __m256i pairs = _mm256_and_si256(_mm256_cmpeq_epi8(b, first), _mm256_cmpeq_epi8(after, second));
        const __m256i ends = _mm256_cmpeq_epi8(b, _mm256_setzero_si256());
        const __m256i stops = _mm256_or_si256(pairs, ends);
        if (_mm256_testz_si256(stops, stops)) [[likely]]
            continue;
        const uint32_t zb = uint32_t(_mm256_movemask_epi8(ends));
        if (first_whole(uint32_t(_mm256_movemask_epi8(pairs)) & below_first(zb), haystack + k) || zb != 0) return true;
    }
    start = true;
    return false;
}

// Thirty-two starting positions ruled out per step by the needle's first two
// bytes: position j is a candidate when its byte is the needle's first and
// the byte after it the needle's second.  The last position's next byte
// lies in the next block, so there the first byte alone makes a candidate.
// Candidates are verified lowest first, so the first success is the first
// occurrence; in the terminator's block only those before it count.  A
// one-byte needle is a search for that byte.  Verifying beyond the first
// chunk spends a budget; once it is spent the Two-Way search finishes the
// haystack after the failed candidate.
KX_BLOCK_READS __attribute__((noinline)) char *search(const char *haystack, const char *needle) {
    if (needle[0] == 0) return const_cast<char *>(haystack);
    if (needle[1] == 0) return find_byte(haystack, needle[0]);
    const __m256i first = _mm256_set1_epi8(needle[0]);
    char *found = nullptr;
    const __m256i second = _mm256_set1_epi8(needle[1]);
    const __m256i head = load_block(needle);
    VerifyBudget budget(haystack);
    scan_blocks(
        haystack, [&](size_t p, auto read) __attribute__((always_inline)) {
            const __m256i block = read(haystack + p);
            const uint32_t z = Block::zeros(block);
            uint32_t candidates = equal_bits(block, first) & (equal_bits(block, second) >> 1 | 0x80000000u);
            if ((z | candidates) == 0) [[likely]]
                return false;
            candidates &= below_first(z);
            if (verify(haystack + p, candidates, needle, head, budget, found)) return true;
            return z != 0;
        });
    return found;
}

}  // namespace
}  // namespace kx::avx2

namespace kx {

// Short strings take a path of their own; the scan, out of line, keeps its
// registers and its stack frame to itself.
KX_BLOCK_READS char *strstr_avx2(const char *haystack, const char *needle) {
    char *found;
    bool from_reach;
    if (avx2::search_short(haystack, needle, found, from_reach)) return found;
    return avx2::search(from_reach ? haystack + avx2::kShortReach : haystack, needle);
}

}  // namespace kx
#include "strings/target_end.h"
