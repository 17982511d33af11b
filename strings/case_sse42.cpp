#include "strings/case_tail.h"
#include "strings/pcmpistr.h"

#include "strings/sse42_begin.h"
namespace kx::sse42 {
#include "strings/case_blocks.h"
}  // namespace kx::sse42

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
// bit flipped, one compare per block.
__attribute__((always_inline)) inline void flip_case(char *str, const uint8_t *ranges_table) {
    const __m128i ranges = _mm_load_si128(reinterpret_cast<const __m128i *>(ranges_table));
    const __m128i case_bit = _mm_load_si128(reinterpret_cast<const __m128i *>(kCaseBit));
    sse42::flip_case_blocks<CaseStores16>(
        str, [&](__m128i block) __attribute__((always_inline)) {
            bool ends;
            const __m128i letters = str_mask_ends<kInRangesByteMask>(ranges, block, ends);
            return sse42::ConvertedBytes{_mm_xor_si128(block, _mm_and_si128(letters, case_bit)), letters, ends};
        });
}

}  // namespace

KX_BLOCK_READS void strtolower_sse42(char *str) { flip_case(str, kUpperLetters); }
KX_BLOCK_READS void strtoupper_sse42(char *str) { flip_case(str, kLowerLetters); }

}  // namespace kx
#include "strings/target_end.h"
