// The one way the SSE4.2 string routines read a 16-byte block.
#pragma once
#include <immintrin.h>
#include <stddef.h>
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

// How many 16-byte reads, 16 bytes apart from p on, stay clear of the end of
// p's page: load_block would make each of them as a plain read.  A scan
// makes these without the check and checks again only after them, once per
// page instead of once per block.  The reads at offsets at, at + 16, ... up
// to 4080 in the page are (4096 - at) / 16; for two strings the one further
// into its page decides.
inline size_t plain_blocks(const char *p) { return (4096 - (reinterpret_cast<uintptr_t>(p) & 4095)) >> 4; }
inline size_t plain_blocks(const char *a, const char *b) {
    const uintptr_t x = reinterpret_cast<uintptr_t>(a) & 4095, y = reinterpret_cast<uintptr_t>(b) & 4095;
    return (4096 - (x > y ? x : y)) >> 4;
}

// The two reads a scan hands its step.
struct PlainRead {
    __attribute__((target("sse4.2"), always_inline)) __m128i operator()(const char *p) const {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    }
};
struct CheckedRead {
    __attribute__((target("sse4.2"), always_inline)) __m128i operator()(const char *p) const {
        return load_block(p);
    }
};

// The scan of one string or of two at one running offset k: step(k, read)
// for k = 0, 16, 32, ... until it returns true.  step reads its blocks with
// read(p), which is a plain load wherever plain_blocks allows and load_block
// elsewhere; four steps per round outside the blocks near a page end, so
// the loop's own bookkeeping is paid once per 64 bytes.  step sees no
// difference between the two kinds of read but the cost.
template <typename Plain, typename Step>
__attribute__((target("sse4.2"), always_inline)) inline void scan_blocks_by(Plain plain, Step step) {
    for (size_t k = 0;;) {
        const size_t plain_end = k + 16 * plain(k);
        for (; k + 64 <= plain_end; k += 64) {
            if (step(k, PlainRead{})) return;
            if (step(k + 16, PlainRead{})) return;
            if (step(k + 32, PlainRead{})) return;
            if (step(k + 48, PlainRead{})) return;
        }
        for (; k < plain_end; k += 16)
            if (step(k, PlainRead{})) return;
        if (step(k, CheckedRead{})) return;
        k += 16;
    }
}

template <typename Step>
__attribute__((target("sse4.2"), always_inline)) inline void scan_blocks(const char *a, Step step) {
    scan_blocks_by([a](size_t k) __attribute__((always_inline)) { return plain_blocks(a + k); }, step);
}

template <typename Step>
__attribute__((target("sse4.2"), always_inline)) inline void scan_blocks(const char *a, const char *b, Step step) {
    scan_blocks_by([a, b](size_t k) __attribute__((always_inline)) { return plain_blocks(a + k, b + k); }, step);
}

}  // namespace kx
