// The stores of a case conversion's last block, the one holding the
// terminator: it is stored only up to its last changed byte, so nothing at
// or after the terminator is ever written.  A read that covers the
// terminator cannot take its bytes from stores that may not write the
// terminator, and waits until they reach the cache, whatever their number.
// Pieces that overlap (two of the widest size that fits, or one whole block
// ending at the terminator, over bytes of the block before it) made that
// wait longer still where it was measured (docs/bench/case.md), so the
// pieces follow the changed bytes and never overlap; a 64-byte block goes in
// one store under the mask of its changed bytes, which no read takes its
// bytes from either.
#pragma once
#include <immintrin.h>
#include <stdint.h>

#include "dispatch/target.h"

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

// What the kernel of strings/case_blocks.h stores, by width: a whole block,
// and the last block up to its last changed byte, m holding one bit per
// changed byte before the terminator (bit j for byte j), not 0.
struct CaseStores16 {
    __attribute__((target("sse2"), always_inline)) static void store(char *p, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
    }
    __attribute__((target("sse2"), always_inline)) static void store_last(char *p, __m128i v, uint32_t m) {
        store_changed_head(p, v, m);
    }
};

struct CaseStores32 {
    __attribute__((target("avx2"), always_inline)) static void store(char *p, __m256i v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
    }
    __attribute__((target("avx2"), always_inline)) static void store_last(char *p, __m256i v, uint32_t m) {
        __m128i rest = _mm256_castsi256_si128(v);
        if (m >= 0x8000) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p), rest);
            rest = _mm256_extracti128_si256(v, 1);
            p += 16;
            m >>= 16;
        }
        store_changed_head(p, rest, m);
    }
};

// AVX-512: one store under the mask of the changed bytes.  Only korvan64
// has AVX-512 variants.
#if defined(__x86_64__)
struct CaseStores64 {
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static void store(char *p, __m512i v) {
        _mm512_storeu_si512(p, v);
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static void store_last(char *p, __m512i v, uint64_t m) {
        _mm512_mask_storeu_epi8(p, m, v);
    }
};
#endif

}  // namespace kx
