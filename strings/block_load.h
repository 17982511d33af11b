// The one way the SSE4.2 string routines read a 16-byte block.
#pragma once
#include <immintrin.h>
#include <stdint.h>

namespace kx {

// Returns the 16 bytes at p, where p lies at or before its string's
// terminator.  When those bytes would run into the next 4 KiB page, the
// bytes up to the page end are looked at first (an aligned read, which never
// leaves the page): if the terminator is among them, they are returned with
// zeros after them and the next page is never touched; otherwise the string
// itself goes on into the next page, so the plain read is safe.  Bytes after
// a terminator never change the result of an implicit-length comparison.
__attribute__((target("sse4.2"), always_inline)) inline __m128i load_block(const char *p) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if ((at & 4095) <= 4096 - 16) [[likely]]
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const unsigned skip = at & 15;
    const __m128i tail = _mm_load_si128(reinterpret_cast<const __m128i *>(at - skip));
    const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(tail, _mm_setzero_si128())));
    if ((zeros >> skip) == 0) return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Shift the tail down by skip bytes: PSHUFB with 0x80 selects zero.
    alignas(16) static constexpr int8_t kShift[32] = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
        -128, -128, -128, -128, -128, -128, -128, -128,
        -128, -128, -128, -128, -128, -128, -128, -128};
    return _mm_shuffle_epi8(tail, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kShift + skip)));
}

}  // namespace kx
