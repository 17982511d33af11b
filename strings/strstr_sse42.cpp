#include "strings/pcmpistr.h"
#include "strings/two_way.h"

#include "strings/sse42_begin.h"

namespace kx {

namespace {

// Control 0x0C: unsigned bytes, equal ordered, positive polarity.  Bit j is
// set when the pattern matches the data from position j on, as far as the
// data block reaches; a pattern that has ended matches anything, data that
// has ended matches nothing.  So a needle prefix at the end of a block is a
// candidate, and in the block holding the haystack's terminator only a whole
// needle of at most 15 bytes sets a bit.
constexpr int kEqualOrdered = 0x0C;

// Whether the needle occurs at h, sixteen bytes per step.  Bit 0 of each step
// says whether the needle chunk matches the haystack at the same distance;
// the next chunk is read only after a full chunk of 16 valid needle bytes
// met 16 equal haystack bytes, so neither read starts past its terminator.
// A failure tells in deeper how far past the first chunk it was found.
__attribute__((always_inline)) inline bool occurs_at(const char *h, const char *needle, __m128i pattern,
                                                     size_t &deeper) {
    __m128i chunk = pattern;
    for (size_t k = 0;; k += 16) {
        bool any, h_ends, n_ends, bit0;
        str_index<kEqualOrdered>(chunk, sse42::load_block(h + k), any, h_ends, n_ends, bit0);
        if (!bit0) {
            deeper = k;
            return false;
        }
        if (n_ends) return true;
        chunk = sse42::load_block(needle + k + 16);
    }
}

// The index of the lowest set bit of a candidate mask, read back from a
// table.  memcheck follows PCMPISTRM only as a whole: a block with unset
// bytes after a terminator gives a mask it takes as unset, and with it the
// pointer this routine returns, so the report would land in the caller's
// code.  A value loaded from memory is as defined as that memory, whatever
// the address, so the pointer returned is clean.  One load, paid once by a
// call that finds the needle.
__attribute__((always_inline)) inline unsigned lowest_bit(uint32_t candidates) {
    static constexpr uint8_t kIndex[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    return kIndex[__builtin_ctz(candidates)];
}

}  // namespace

// Sixteen starting positions ruled out or made candidates per PCMPISTRM; the
// needle's first 16 bytes are the pattern for the whole scan.  Candidates
// are verified lowest first, so the first success is the first occurrence.
// The scan's exit test is the one flag "a candidate or the end"; the rare
// block that passes it tells the two apart by its mask and its zero byte.
// Verifying beyond the first chunk spends a budget; once it is spent the
// Two-Way search finishes the haystack after the failed candidate.
KX_BLOCK_READS char *strstr_sse42(const char *haystack, const char *needle) {
    const __m128i pattern = sse42::load_block(needle);
    char *found = nullptr;
    VerifyBudget budget(haystack);
    sse42::scan_blocks(
        haystack, [&](size_t p, auto read) __attribute__((always_inline)) {
            const __m128i block = read(haystack + p);
            bool stop;
            const __m128i m = str_mask_stop<kEqualOrdered>(pattern, block, stop);
            if (!stop) [[likely]]
                return false;
            uint32_t candidates = mask_bits(m);
            if (candidates == 0) return true;  // the end, and no occurrence
            // The end flag of the compare says whether the block holds a zero
            // byte; a byte compare with zero tells the same without a second
            // string instruction.
            const bool h_ends = _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())) != 0;
            // In the terminator's block a set bit is a complete occurrence.
            if (h_ends) {
                found = const_cast<char *>(haystack + p + lowest_bit(candidates));
                return true;
            }
            // No terminator in this block, so every candidate starts before it.
            do {
                const char *q = haystack + p + __builtin_ctz(candidates);
                size_t deeper;
                if (occurs_at(q, needle, pattern, deeper)) {
                    found = const_cast<char *>(haystack + p + lowest_bit(candidates));
                    return true;
                }
                if (deeper != 0 && budget.spend(deeper, q)) [[unlikely]] {
                    found = two_way_search(q + 1, needle);
                    return true;
                }
                candidates &= candidates - 1;
            } while (candidates != 0);
            return false;
        });
    return found;
}

}  // namespace kx
#include "strings/target_end.h"
