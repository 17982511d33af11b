#include "strings/case_tail.h"
#include "strings/pcmpistr.h"

#include "strings/sse42_begin.h"

namespace kx {

namespace {

// Range tables: one (low, high) pair eight times, so no byte is zero and
// every pair is a valid range.
alignas(16) constexpr uint8_t kUpperLetters[16] = {'A', 'Z', 'A', 'Z', 'A', 'Z', 'A', 'Z',
                                                   'A', 'Z', 'A', 'Z', 'A', 'Z', 'A', 'Z'};
alignas(16) constexpr uint8_t kLowerLetters[16] = {'a', 'z', 'a', 'z', 'a', 'z', 'a', 'z',
                                                   'a', 'z', 'a', 'z', 'a', 'z', 'a', 'z'};
alignas(16) constexpr uint8_t kCaseBit[16] = {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                                              0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};

// Ranges, positive polarity, byte mask: 0xFF at each valid byte inside a
// range.  The terminator and what follows it are never inside.
constexpr int kInRangesByteMask = 0x44;

// Both conversions: the letters that the range table names get their case
// bit flipped.  Blocks without the terminator go back whole, changed or not
// (one compare, AND, XOR and store, no branch per byte).  The terminator's
// block is stored after the scan, only up to its last changed byte, in
// pieces of 8, 4, 2 and 1 bytes, so nothing at or after the terminator is
// written.
__attribute__((always_inline)) inline void flip_case(char *str, const uint8_t *ranges_table) {
    const __m128i ranges = _mm_load_si128(reinterpret_cast<const __m128i *>(ranges_table));
    const __m128i case_bit = _mm_load_si128(reinterpret_cast<const __m128i *>(kCaseBit));
    __m128i letters, changed;
    char *p = str;
    sse42::scan_blocks(
        str, [&](size_t k, auto read) __attribute__((always_inline)) {
            const __m128i block = read(str + k);
            bool ends;
            letters = str_mask_ends<kInRangesByteMask>(ranges, block, ends);
            changed = _mm_xor_si128(block, _mm_and_si128(letters, case_bit));
            if (ends) {
                p = str + k;
                return true;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(str + k), changed);
            return false;
        });
    // One bit per changed byte of the terminator's block.
    uint32_t m = uint32_t(_mm_movemask_epi8(letters));
    if (m == 0) return;
    store_changed_head(p, changed, m);
}

}  // namespace

KX_BLOCK_READS void strtolower_sse42(char *str) { flip_case(str, kUpperLetters); }
KX_BLOCK_READS void strtoupper_sse42(char *str) { flip_case(str, kLowerLetters); }

}  // namespace kx
#include "strings/target_end.h"
