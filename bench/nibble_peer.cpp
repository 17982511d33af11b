// Set classification by nibble tables, as simdjson and simdutf classify
// bytes: a byte is in the set when the table row of its low four bits has
// the bit of its high four bits.  Sets of ASCII bytes take two VPSHUFB per
// 32 bytes; a set with bytes of 0x80 and more takes a second row table and
// a blend on each byte's top bit.  strlen first, then whole blocks and a
// scalar tail over the same tables: what a user writes with AVX2 intrinsics.
#include <immintrin.h>
#include <string.h>

#include "peer.h"

namespace {

struct Tables {
    alignas(16) uint8_t low[16] = {};   // bytes below 0x80: bit h set for high nibble h
    alignas(16) uint8_t high[16] = {};  // bytes from 0x80: bit h - 8
    bool any_high = false;

    explicit Tables(const char *set) {
        for (const unsigned char *s = reinterpret_cast<const unsigned char *>(set); *s; ++s) {
            const unsigned c = *s;
            if (c < 0x80) {
                low[c & 15] |= uint8_t(1u << (c >> 4));
            } else {
                high[c & 15] |= uint8_t(1u << ((c >> 4) & 7));
                any_high = true;
            }
        }
    }
    bool in(unsigned char c) const { return ((c < 0x80 ? low : high)[c & 15] >> ((c >> 4) & 7)) & 1; }
};

// Bit i of the result: byte i of the block is in the set.
template <bool AnyHigh>
inline uint32_t members(__m256i v, __m256i low, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    // The bit of each high nibble; with no set byte from 0x80, the high
    // nibbles 8 to 15 have none, so that such string bytes never match.
    const char b8 = AnyHigh ? 1 : 0, b9 = AnyHigh ? 2 : 0, b10 = AnyHigh ? 4 : 0, b11 = AnyHigh ? 8 : 0,
               b12 = AnyHigh ? 16 : 0, b13 = AnyHigh ? 32 : 0, b14 = AnyHigh ? 64 : 0, b15 = AnyHigh ? -128 : 0;
    const __m256i bits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, b8, b9, b10, b11, b12, b13, b14, b15, 1, 2, 4,
                                          8, 16, 32, 64, -128, b8, b9, b10, b11, b12, b13, b14, b15);
    const __m256i lo = _mm256_and_si256(v, nibble);
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    __m256i row = _mm256_shuffle_epi8(low, lo);
    if (AnyHigh) row = _mm256_blendv_epi8(row, _mm256_shuffle_epi8(high, lo), v);
    const __m256i hit = _mm256_and_si256(row, _mm256_shuffle_epi8(bits, hi));
    return ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hit, _mm256_setzero_si256())));
}

// Calls f(mask, offset) for each whole block until it returns true, then
// returns the offset of the first byte left to the scalar tail.
template <bool AnyHigh, typename F>
inline size_t blocks(const Tables &t, const unsigned char *p, size_t n, F f) {
    const __m256i low = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(t.low)));
    const __m256i high = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(t.high)));
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        if (f(members<AnyHigh>(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i)), low, high), i)) break;
    return i;
}

template <bool Member>
size_t span_of(const char *str, const char *set) {
    const Tables t(set);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(str);
    const size_t n = strlen(str);
    size_t found = n;
    auto f = [&](uint32_t m, size_t i) {
        const uint32_t stop = Member ? ~m : m;  // a byte that ends the span
        if (!stop) return false;
        found = i + size_t(__builtin_ctz(stop));
        return true;
    };
    size_t i = t.any_high ? blocks<true>(t, p, n, f) : blocks<false>(t, p, n, f);
    if (found != n) return found;
    while (i < n && t.in(p[i]) == Member) ++i;
    return i;
}

size_t span(const char *str, const char *set) { return span_of<true>(str, set); }
size_t cspan(const char *str, const char *set) { return span_of<false>(str, set); }

size_t count(const char *str, const char *set) {
    const Tables t(set);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(str);
    const size_t n = strlen(str);
    size_t total = 0;
    auto f = [&](uint32_t m, size_t) {
        total += size_t(__builtin_popcount(m));
        return false;
    };
    size_t i = t.any_high ? blocks<true>(t, p, n, f) : blocks<false>(t, p, n, f);
    for (; i < n; ++i) total += t.in(p[i]);
    return total;
}

}  // namespace

KXB_PEER_EXPORT = {
    .name = "strlen + AVX2 nibble-table loop", .flags = KXB_FLAGS, .span = span, .cspan = cspan, .count = count};
