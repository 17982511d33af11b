#if defined(__x86_64__)
#include "strings/two_way.h"

#include "strings/avx512_begin.h"

namespace kx::avx512 {
#include "strings/strstr_blocks.h"

namespace {

// The block moved down by Shift bytes, the bytes of fill's first lane
// entering at the top: the lanes moved down by one (fill's entering at the
// top), then each lane joined to the first bytes of the one above.  Two
// shuffles, and no read that could leave the page.
template <int Shift>
__attribute__((always_inline)) inline Vec moved_down(Vec block, Vec fill) {
    return _mm512_alignr_epi8(_mm512_maskz_alignr_epi64(0xFF, fill, block, 2), block, Shift);
}

// Where candidates start in one block: position j when its byte is the
// needle's first and the next ones its second and, for a needle of three
// bytes or more, its third.  The needle's bytes enter at the top of the
// moved blocks, so at the last positions, whose next bytes lie in the next
// block, only the bytes inside this one decide.  The needle's first three
// bytes rule out all but one position in thousands of ordinary text, where
// two leave one in a few hundred to be verified, each a mispredicted
// branch.  misses is zero exactly at the candidates, and its minimum with
// the block zero at the candidates and at the terminator: vector operations
// only, tested by one instruction per block or per four.
template <bool kThird>
struct Starts {
    Vec first, second, third;
    __attribute__((always_inline)) Vec misses(Vec block) const {
        // (block ^ first) | (next ^ second), and | (after ^ third)
        const Vec two =
            _mm512_ternarylogic_epi32(_mm512_xor_si512(block, first), moved_down<1>(block, second), second, 0xF6);
        if constexpr (!kThird) return two;
        return _mm512_ternarylogic_epi32(two, moved_down<2>(block, third), third, 0xF6);
    }
    __attribute__((always_inline)) Vec stops(Vec block) const { return _mm512_min_epu8(misses(block), block); }
};

// The scan for a needle of two bytes or more.  Candidates are verified
// lowest first; in the terminator's block only those before it count.
// Verifying beyond the first chunk spends a budget; once it is spent the
// Two-Way search finishes the haystack after the failed candidate.
template <bool kThird>
KX_BLOCK_READS __attribute__((noinline)) char *search(const char *haystack, const char *needle) {
    const Starts<kThird> starts{Block::splat(needle[0]), Block::splat(needle[1]), Block::splat(needle[2])};
    const Vec head = load_block(needle);
    VerifyBudget budget(haystack);
    char *found = nullptr;
    scan_blocks(
        haystack,
        [&](size_t p, auto read) __attribute__((always_inline)) {
            const Vec block = read(haystack + p);
            const Vec stops = starts.stops(block);
            if (_mm512_testn_epi8_mask(stops, stops) == 0) [[likely]]
                return false;
            const Mask z = Block::zeros(block), at = Block::zeros(starts.misses(block));
            const Mask candidates = z == 0 ? at : at & below_lowest(z);
            if (verify(haystack + p, candidates, needle, head, budget, found)) return true;
            return z != 0;
        },
        [&](size_t p, auto read) __attribute__((always_inline)) {
            const Vec a = starts.stops(read(haystack + p)), b = starts.stops(read(haystack + p + 64)),
                      c = starts.stops(read(haystack + p + 128)), d = starts.stops(read(haystack + p + 192));
            const Vec all = _mm512_min_epu8(_mm512_min_epu8(a, b), _mm512_min_epu8(c, d));
            return _mm512_testn_epi8_mask(all, all) != 0;
        });
    return found;
}

// The search for a one-byte needle, out of line.
KX_BLOCK_READS __attribute__((noinline)) char *find_first(const char *haystack, char c) {
    return find_byte(haystack, c);
}

// The first position p + j of c, lowest first, where the needle of
// needle_bytes, head, occurs: found and true, or false for none.  Each is
// compared by a masked read of the needle's length, and, when limited,
// only of the bytes up to the end of the block at p: a needle that runs
// past that end meets the haystack's terminator there first, which no
// needle byte equals, so the bytes after it never count.
__attribute__((always_inline)) inline bool first_whole(Mask c, const char *p, Vec head, Mask needle_bytes, bool limited,
                                                       char *&found) {
    for (; c != 0; c &= c - 1) {
        const unsigned j = lowest(c);
        const Mask read = limited ? needle_bytes & (~Mask(0) >> j) : needle_bytes;
        if (_mm512_mask_cmpneq_epi8_mask(needle_bytes, head, _mm512_maskz_loadu_epi8(read, p + j)) == 0) {
            found = const_cast<char *>(p + j);
            return true;
        }
    }
    return false;
}

// The bits below the lowest set bit of z, which is not 0.
__attribute__((always_inline)) inline Mask before_first(Mask z) { return (z & (0 - z)) - 1; }

// How many blocks search_short looks at.
inline constexpr size_t kShortBlocks = 5;

// The search of the haystack's first kShortBlocks blocks when the needle
// ends within its first 64 bytes and those lie clear of the end of their
// pages, for the needles of 32 to 63 bytes that search_short leaves: each
// block read once, each candidate compared at once.  Nothing of the scans
// is set up.  True with found when it decided; false when the scan must go
// on from from (0, or kShortBlocks blocks on when those held neither
// terminator nor occurrence).
__attribute__((always_inline)) inline bool search_wide(const char *haystack, const char *needle, char *&found,
                                                       size_t &from) {
    const uintptr_t h_at = reinterpret_cast<uintptr_t>(haystack) & 4095,
                    n_at = reinterpret_cast<uintptr_t>(needle) & 4095;
    from = 0;
    if ((h_at > 4096 - 64) | (n_at > 4096 - 64)) return false;
    const Vec block = Block::loadu(haystack), head = Block::loadu(needle);
    const Mask nz = Block::zeros(head);
    if (nz == 0) return false;
    found = const_cast<char *>(haystack);
    if (nz & 1) return true;  // the empty needle
    found = nullptr;
    // Candidates by the first two bytes (a one-byte needle's second byte is
    // its terminator: any byte follows), but in a haystack of one block.
    const Vec first = Block::splat(needle[0]), second = Block::splat(needle[1]);
    const Mask any_second = 0 - (nz >> 1 & 1);
    const auto starts = [&](Vec b) __attribute__((always_inline)) {
        return Block::equal_bits(b, first) & ((Block::equal_bits(b, second) | any_second) >> 1 | Mask(1) << 63);
    };
    const Mask z = Block::zeros(block), needle_bytes = before_first(nz);
    if (z != 0) [[likely]] {
        // The first byte alone: a string that ends here has few
        // candidates, and the second compare would only lengthen the path.
        first_whole(Block::equal_bits(block, first) & before_first(z), haystack, head, needle_bytes, true, found);
        return true;
    }
    // Further blocks, up to kShortBlocks, where the haystack lies far
    // enough from its page end that every candidate's read, whole, stays in
    // the page.
    if (h_at > 4096 - 64 * (kShortBlocks + 1)) return false;
    if (first_whole(starts(block), haystack, head, needle_bytes, false, found)) return true;
    // A block goes on at once when the scan's vector test finds neither a
    // candidate nor the terminator in it; a one-byte needle, which that
    // test does not serve, goes to its own scan.
    if (any_second != 0) return false;
    const Starts<false> pairs{first, second, second};
    for (size_t k = 64; k < 64 * kShortBlocks; k += 64) {
        const Vec b = Block::loadu(haystack + k), stops = pairs.stops(b);
        if (_mm512_testn_epi8_mask(stops, stops) == 0) [[likely]]
            continue;
        const Mask zb = Block::zeros(b), at = Block::zeros(pairs.misses(b));
        if (first_whole(zb == 0 ? at : at & before_first(zb), haystack + k, head, needle_bytes, false, found))
            return true;
        if (zb != 0) return true;
    }
    from = 64 * kShortBlocks;
    return false;
}

// The search of a short haystack for a needle that ends within its first
// 32 bytes, as in most calls on short strings.  The haystack's first 32
// bytes are one block of AVX2 code, the candidates by the needle's first
// byte: a haystack that ends there needs no 64-byte read, and there
// compares into mask registers measured slower than VPMOVMSKB's masks in
// general registers.  A longer haystack is then searched in its first
// kShortBlocks blocks of 64 bytes, the first 32 bytes again, the
// candidates by the needle's first two bytes, while the reads stay in the
// haystack's page: an occurrence in its first 64 bytes is found without a
// look further.  Each candidate is one compare of the 32 bytes from it, of
// which the needle's count: a needle that runs past the haystack's end
// meets its terminator first, which no needle byte equals.  Nothing of the
// scans is set up.  True with found when it decided; false when the search
// must go on from from: 0 (a longer needle, or a string near the end of
// its page), or as far as this one looked and found neither terminator nor
// occurrence.
__attribute__((always_inline)) inline bool search_short(const char *haystack, const char *needle, char *&found,
                                                        size_t &from) {
    const uintptr_t h_at = reinterpret_cast<uintptr_t>(haystack) & 4095,
                    n_at = reinterpret_cast<uintptr_t>(needle) & 4095;
    from = 0;
    if ((h_at > 4096 - 64) | (n_at > 4096 - 32)) return false;
    const __m256i head = Block32::loadu(needle);
    const uint32_t nz = Block32::zeros(head);
    if (nz == 0) return false;
    found = const_cast<char *>(haystack);
    if (nz & 1) return true;  // the empty needle
    found = nullptr;
    // The mask of the needle's bytes is worked out only where a candidate
    // needs it, and the first byte's copies come from the needle's block:
    // a short haystack without candidates pays for neither.
    const auto first_whole = [&](Mask c, const char *p) __attribute__((always_inline)) {
        for (; c != 0; c &= c - 1) {
            const char *q = p + lowest(c);
            if ((~Block32::equal_bits(Block32::loadu(q), head) & below_lowest(nz)) == 0) {
                found = const_cast<char *>(q);
                return true;
            }
        }
        return false;
    };
    // The reads of the first block and its candidates end 62 bytes on.
    const __m256i block = Block32::loadu(haystack);
    const uint32_t z = Block32::zeros(block),
                   at_first = Block32::equal_bits(block, _mm256_broadcastb_epi8(_mm256_castsi256_si128(head)));
    if (z != 0) [[likely]] {
        // The first byte alone: a string that ends here has few
        // candidates, and the second compare would only lengthen the path.
        first_whole(at_first & below_lowest(z), haystack);
        return true;
    }
    if (nz & 2) {  // a one-byte needle: here, or the search for it from here
        from = 32;
        if (at_first != 0) found = const_cast<char *>(haystack + lowest(at_first));
        return at_first != 0;
    }
    const Vec first = Block::splat(needle[0]), second = Block::splat(needle[1]);
    // Unrolled: the blocks' bookkeeping then costs nothing, which measured
    // faster at 64 and 256 bytes.
#pragma GCC unroll kShortBlocks
    for (; from < 64 * kShortBlocks; from += 64) {
        // The reads of a block and its candidates end 94 bytes on.
        if (h_at + from > 4096 - 95) return false;
        const Vec b = Block::loadu(haystack + from);
        const Mask zb = Block::zeros(b);
        Mask c = _mm512_mask_cmpeq_epi8_mask(Block::equal_bits(b, first), Block::loadu(haystack + from + 1), second);
        if ((c | zb) == 0) [[likely]]
            continue;
        if (zb != 0) c &= below_lowest(zb);
        if (first_whole(c, haystack + from)) return true;
        if (zb != 0) return true;
    }
    return false;
}

// The rest of the search, out of line, so that search_short pays for none
// of its registers or stack frame: the search of a short haystack in
// 64-byte blocks when search_short did not start (from 0), then the scans
// from where those stopped.
KX_BLOCK_READS __attribute__((noinline)) char *search_on(const char *haystack, const char *needle, size_t from) {
    char *found;
    if (from == 0 && search_wide(haystack, needle, found, from)) return found;
    if (needle[0] == 0) return const_cast<char *>(haystack);
    if (needle[1] == 0) return find_first(haystack + from, needle[0]);
    return needle[2] != 0 ? search<true>(haystack + from, needle) : search<false>(haystack + from, needle);
}

}  // namespace
}  // namespace kx::avx512

namespace kx {

// Sixty-four starting positions per step, ruled out by the needle's first
// bytes; a one-byte needle is a search for that byte, and short strings
// take a path of their own.
KX_BLOCK_READS char *strstr_avx512(const char *haystack, const char *needle) {
    char *found;
    size_t from;
    if (avx512::search_short(haystack, needle, found, from)) return found;
    return avx512::search_on(haystack, needle, from);
}

}  // namespace kx
#include "strings/target_end.h"
#endif
