#include "strings/pcmpistr.h"

#include "strings/sse42_begin.h"

namespace kx {

namespace {

// The continuation bytes, 0x80 to 0xBF, as one range eight times (no zero
// byte, so every pair is valid).
alignas(16) constexpr uint8_t kContinuation[16] = {0x80, 0xBF, 0x80, 0xBF, 0x80, 0xBF, 0x80, 0xBF,
                                                   0x80, 0xBF, 0x80, 0xBF, 0x80, 0xBF, 0x80, 0xBF};

// Ranges, masked negative polarity, bit mask: a bit for each valid byte
// outside the range, that is each byte that starts a character; the
// terminator and what follows it set none.
constexpr int kOutsideRangesMasked = 0x34;

}  // namespace

// One compare and one population count per 16 bytes; no decoding.
KX_BLOCK_READS size_t count_utf8_sse42(const char *str) {
    const __m128i continuation = _mm_load_si128(reinterpret_cast<const __m128i *>(kContinuation));
    return sse42::count_blocks(
        str, 0, [&](__m128i block, bool &ends) __attribute__((always_inline)) {
            return mask_bits(str_mask_ends<kOutsideRangesMasked>(continuation, block, ends));
        });
}

}  // namespace kx
#include "strings/target_end.h"
