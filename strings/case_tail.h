// The last block of a case conversion, the one holding the terminator: it is
// stored only up to its last changed byte, so nothing at or after the
// terminator is ever written.
#pragma once
#include <immintrin.h>
#include <stdint.h>

namespace kx {

// Stores the first bytes of changed at p, in pieces of 8, 4, 2 and 1 bytes,
// each while a changed byte lies at or beyond its last position: m has one
// bit per changed byte of the 16 (bit j for byte j).
__attribute__((target("sse2"), always_inline)) inline void store_changed_head(char *p, __m128i changed, uint32_t m) {
    if (m >= 0x80) {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p), changed);
        changed = _mm_srli_si128(changed, 8);
        p += 8;
        m >>= 8;
    }
    uint32_t rest = uint32_t(_mm_cvtsi128_si32(changed));
    if (m >= 0x8) {
        __builtin_memcpy(p, &rest, 4);
        rest = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(changed, 4)));
        p += 4;
        m >>= 4;
    }
    if (m >= 0x2) {
        const uint16_t piece = uint16_t(rest);
        __builtin_memcpy(p, &piece, 2);
        rest >>= 16;
        p += 2;
        m >>= 2;
    }
    if (m >= 0x1) *p = char(rest);
}

}  // namespace kx
