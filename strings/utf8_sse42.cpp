#include "strings/block_load.h"
#include "strings/pcmpistr.h"
#include "strings/sanitizer.h"
#include "strings/strings.h"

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

// One compare and one population count per 16 bytes; no decoding.  The
// scan's exit test is the compare's end flag alone, taken before the count.
KX_BLOCK_READS __attribute__((target("sse4.2,popcnt"))) size_t count_utf8_sse42(const char *str) {
    const __m128i continuation = _mm_load_si128(reinterpret_cast<const __m128i *>(kContinuation));
    size_t count = 0, total;
    scan_blocks(str, [&](size_t k, auto read) __attribute__((target("sse4.2,popcnt"), always_inline)) {
        bool ends;
        const __m128i starts = str_mask_ends<kOutsideRangesMasked>(continuation, read(str + k), ends);
        if (ends) [[unlikely]] {
            total = count + unsigned(__builtin_popcount(mask_bits(starts)));
            return true;
        }
        count += unsigned(__builtin_popcount(mask_bits(starts)));
        return false;
    });
    return total;
}

}  // namespace kx
