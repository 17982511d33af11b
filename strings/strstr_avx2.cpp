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

// The bits up to and including the lowest set bit of z; all of them when z
// is 0.  Ahead of a candidate mask the terminator's own bit does no harm:
// no needle byte is zero.
__attribute__((always_inline)) inline uint32_t through_first(uint32_t z) { return z ^ (z - 1); }

// The positions of the block at p whose byte is the needle's first and
// whose next byte, read one byte further, is its second; and those of the
// terminator.
__attribute__((always_inline)) inline __m256i pairs_at(const char *p, __m256i first, __m256i second) {
    return _mm256_and_si256(_mm256_cmpeq_epi8(Block::loadu(p), first), _mm256_cmpeq_epi8(Block::loadu(p + 1), second));
}
__attribute__((always_inline)) inline __m256i ends_at(const char *p) {
    return _mm256_cmpeq_epi8(Block::loadu(p), _mm256_setzero_si256());
}

// How far the search of short strings looks: four blocks.
inline constexpr size_t kShortReach = 128;

// The first of the candidates c (positions from p on) where the needle
// occurs, or null: each compared at once with the block read from it, of
// which needle_bytes, the needle's length, count.  A needle that runs past
// the haystack's end meets its terminator first, which no needle byte
// equals, so the bytes after it never count.
template <typename Read>
__attribute__((always_inline)) inline char *first_whole(uint32_t c, const char *p, __m256i head, uint32_t needle_bytes,
                                                        Read read) {
    for (; c != 0; c &= c - 1) {
        const char *q = p + lowest(c);
        if ((~equal_bits(read(q), head) & needle_bytes) == 0) return const_cast<char *>(q);
    }
    return nullptr;
}

// Thirty-two starting positions ruled out per step by the needle's first two
// bytes: position j is a candidate when its byte is the needle's first and
// the byte after it the needle's second.  Where the block and the byte after
// it lie in the page, that byte comes from a second read one byte further,
// and a block goes on at once when neither a pair nor the terminator is in
// it, one vector test; the scan counts such blocks one byte short of the
// page end.  In the block at the page end the pairs come from the block
// alone, and its last position, whose next byte lies in the next block,
// is a candidate by the first byte.  Candidates are verified lowest first,
// so the first success is the first occurrence; in the terminator's block
// only those before it count.  A one-byte needle is a search for that byte.
// Verifying beyond the first chunk spends a budget; once it is spent the
// Two-Way search finishes the haystack after the failed candidate.
KX_BLOCK_READS __attribute__((noinline)) char *search(const char *haystack, const char *needle) {
    if (needle[0] == 0) return const_cast<char *>(haystack);
    if (needle[1] == 0) return find_byte(haystack, needle[0]);
    const __m256i first = _mm256_set1_epi8(needle[0]);
    char *found = nullptr;
    const __m256i second = _mm256_set1_epi8(needle[1]);
    const __m256i head = load_block(needle);
    VerifyBudget budget(haystack);
    const auto step = [&](size_t p, auto read) __attribute__((always_inline)) {
        uint32_t z, candidates;
        if constexpr (std::is_base_of_v<PlainRead, decltype(read)>) {
            const __m256i pairs = pairs_at(haystack + p, first, second), ends = ends_at(haystack + p);
            const __m256i stops = _mm256_or_si256(pairs, ends);
            if (_mm256_testz_si256(stops, stops)) [[likely]]
                return false;
            z = Block::bits(ends);
            candidates = Block::bits(pairs);
        } else {
            const __m256i block = read(haystack + p);
            z = Block::zeros(block);
            candidates = equal_bits(block, first) & (equal_bits(block, second) >> 1 | 0x80000000u);
            if ((z | candidates) == 0) [[likely]]
                return false;
        }
        candidates &= below_first(z);
        if (verify<true>(haystack + p, candidates, needle, head, budget, found)) return true;
        return z != 0;
    };
    const uintptr_t at = reinterpret_cast<uintptr_t>(haystack) & 4095;
    scan_blocks_by(
        at <= 4096 - 4 * kWidth - 1, 4 * kWidth,
        [haystack](size_t k) __attribute__((always_inline)) {
            return (4095 - (reinterpret_cast<uintptr_t>(haystack + k) & 4095)) / kWidth;
        },
        step);
    return found;
}

// The first block of a haystack or a needle that lies within a block of
// the end of its page, read without touching the next page, and its
// candidates compared the same way; the scan from the next block when the
// haystack goes on.
KX_BLOCK_READS __attribute__((noinline)) char *search_near_page_end(const char *haystack, const char *needle) {
    const __m256i head = load_block(needle);
    const uint32_t nz = Block::zeros(head);
    if ((nz == 0) | (nz & 1)) return search(haystack, needle);  // a needle of more than a block, or empty
    const __m256i block = load_block(haystack);
    const uint32_t z = Block::zeros(block);
    char *found = first_whole(equal_bits(block, _mm256_set1_epi8(needle[0])) & through_first(z), haystack, head,
                              below_first(nz), CheckedRead{});
    if (found != nullptr || z != 0) return found;
    return search(haystack + 32, needle);
}

}  // namespace
}  // namespace kx::avx2

namespace kx {

// Short strings take a path of their own, which sets up nothing of the scan
// (out of line, with its registers and stack frame to itself): a needle
// within one block, the haystack's first kShortReach bytes and a block
// more clear of its page end, and the needle a block clear of its own, as
// in most calls on short strings.  Each block is read once.  A haystack
// that ends in its first block takes candidates by the needle's first byte
// alone: it has few, and a second compare would only lengthen the path to
// its answer.  After that a block goes on at once when neither a pair of
// the needle's first two bytes (the second read one byte further, which
// stays in the page) nor the terminator is in it: one test per block.  A
// one-byte needle, which that test does not serve, goes to the scan, and so
// does a haystack that goes on past kShortReach, from there.
KX_BLOCK_READS char *strstr_avx2(const char *haystack, const char *needle) {
    using namespace avx2;
    const uintptr_t h_at = reinterpret_cast<uintptr_t>(haystack) & 4095,
                    n_at = reinterpret_cast<uintptr_t>(needle) & 4095;
    if ((h_at > 4096 - kShortReach - 32) | (n_at > 4096 - 32)) [[unlikely]]
        return search_near_page_end(haystack, needle);
    const __m256i head = Block::loadu(needle);
    const uint32_t nz = Block::zeros(head);
    if (nz == 0) return search(haystack, needle);
    if (nz & 1) return const_cast<char *>(haystack);  // the empty needle
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i block = Block::loadu(haystack);
    const uint32_t z = Block::zeros(block);
    if (z != 0)
        return first_whole(equal_bits(block, first) & through_first(z), haystack, head, below_first(nz), PlainRead{});
    if (nz & 2) return search(haystack, needle);
    const uint32_t needle_bytes = below_first(nz);
    const __m256i second = _mm256_set1_epi8(needle[1]);
#pragma GCC unroll 4
    for (size_t k = 0; k < kShortReach; k += 32) {
        const __m256i pairs = pairs_at(haystack + k, first, second), ends = ends_at(haystack + k);
        const __m256i stops = _mm256_or_si256(pairs, ends);
        if (_mm256_testz_si256(stops, stops)) [[likely]]
            continue;
        const uint32_t zb = Block::bits(ends);
        const uint32_t c = Block::bits(pairs) & through_first(zb);
        if (c == 0) {
            if (zb != 0) return nullptr;
            continue;
        }
        if (char *found = first_whole(c, haystack + k, head, needle_bytes, PlainRead{})) return found;
        // Whether the block ends the haystack, asked of the vector again: a
        // mask kept across the candidates is a register more than 32-bit
        // code has there, and its spill would cost every call a stack
        // realignment.
        if (!Block::none(ends)) return nullptr;
    }
    return search(haystack + kShortReach, needle);
}

}  // namespace kx
#include "strings/target_end.h"
