// The blocks the vector string routines read, one type per block width.
// The page-safe read and the scan over these blocks are written once, in
// strings/block_scan.h, for any of them.
#pragma once
#include <immintrin.h>
#include <stddef.h>
#include <stdint.h>

#include "dispatch/target.h"

// A kernel that GCC makes keep a vector on its stack: korvan32 promises its
// callers nothing beyond a 4-byte-aligned stack, so such a kernel realigns
// its own frame.  The others are compiled as if the stack were 16-byte
// aligned and touch it only with unaligned accesses, which the library-shape
// test checks; x86-64 callers always leave it aligned.
#if defined(__i386__) && !defined(__clang__)
#define KX_SPILLS_VECTORS __attribute__((force_align_arg_pointer))
#else
#define KX_SPILLS_VECTORS
#endif

namespace kx {

// Bit 12 set where the n bytes from p (n up to 4096) run into the next
// 4 KiB page: their first and last bytes then lie in pages that differ in
// that bit of their address.  In 32 bits, whose instructions are shorter.
__attribute__((always_inline)) inline uint32_t next_page_bit(const char *p, unsigned n) {
    const uint32_t x = uint32_t(reinterpret_cast<uintptr_t>(p));
    return (x ^ (x + n - 1)) & 4096;
}

// What the scan needs of a block type: its width, its register, its mask
// type (one bit per byte, bit j for byte j: uint32_t up to 32 bytes,
// uint64_t at 64) with kAll, the mask of a whole block, an unaligned read,
// and the mask of its zero bytes.  For the rare read near a page end it
// gives either an aligned read with shift_down(v, skip), the bytes of v
// from skip on followed by zeros, or load_head(p, n), the n bytes at p
// followed by zeros, read without touching the bytes after them.  A few
// byte operations besides let a kernel be written once for every width
// (strings/compare_blocks.h, strings/nibble_set.h), the compares among
// them also straight into a mask (equal_bits, less_bits: signed bytes);
// has_bit(v, bit) is the
// mask of the bytes of v that hold the one bit set in each byte of bit, and
// kMaskRegisters says that masks are mask registers, which combine as
// cheaply as vectors.

// 16-byte blocks (SSE).  The shift is one PSHUFB, so kernels of this width
// need SSSE3; every one of them sits at level 10 or more.
struct Block16 {
    static constexpr unsigned width = 16;
    using Vec = __m128i;
    using Mask = uint32_t;
    static constexpr Mask kAll = 0xFFFF;
    static constexpr bool kMaskRegisters = false;
    __attribute__((target("sse2"), always_inline)) static Vec loadu(const char *p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    }
    __attribute__((target("sse2"), always_inline)) static Vec load(const char *p) {
        return _mm_load_si128(reinterpret_cast<const __m128i *>(p));
    }
    __attribute__((target("sse2"), always_inline)) static Mask zeros(Vec v) {
        return Mask(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
    }
    // Byte operations for kernels written once for both widths.
    __attribute__((target("sse2"), always_inline)) static Vec splat(char c) { return _mm_set1_epi8(c); }
    __attribute__((target("sse2"), always_inline)) static Vec equal(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
    __attribute__((target("sse2"), always_inline)) static Vec less(Vec a, Vec b) { return _mm_cmpgt_epi8(b, a); }
    __attribute__((target("sse2"), always_inline)) static Vec min(Vec a, Vec b) { return _mm_min_epu8(a, b); }
    __attribute__((target("sse2"), always_inline)) static Vec add(Vec a, Vec b) { return _mm_add_epi8(a, b); }
    __attribute__((target("sse2"), always_inline)) static Vec bit_and(Vec a, Vec b) { return _mm_and_si128(a, b); }
    __attribute__((target("sse2"), always_inline)) static Vec bit_or(Vec a, Vec b) { return _mm_or_si128(a, b); }
    __attribute__((target("sse2"), always_inline)) static Vec bit_xor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
    // ~a & b.
    __attribute__((target("sse2"), always_inline)) static Vec and_not(Vec a, Vec b) { return _mm_andnot_si128(a, b); }
    __attribute__((target("sse2"), always_inline)) static Mask bits(Vec v) { return Mask(_mm_movemask_epi8(v)); }
    __attribute__((target("sse2"), always_inline)) static Mask has_bit(Vec v, Vec bit) {
        return bits(_mm_cmpeq_epi8(_mm_and_si128(v, bit), bit));
    }
    __attribute__((target("sse2"), always_inline)) static Mask equal_bits(Vec a, Vec b) {
        return bits(_mm_cmpeq_epi8(a, b));
    }
    __attribute__((target("sse2"), always_inline)) static Mask less_bits(Vec a, Vec b) {
        return bits(_mm_cmpgt_epi8(b, a));
    }
    __attribute__((target("sse4.1"), always_inline)) static bool none(Vec v) { return _mm_testz_si128(v, v); }
    // No bit of v outside mask.
    __attribute__((target("sse4.1"), always_inline)) static bool within(Vec mask, Vec v) {
        return _mm_testc_si128(mask, v);
    }
    // The high nibble of each byte: a 16-bit shift, so each byte also
    // receives the low bits of the byte above it, which the mask clears.
    __attribute__((target("sse2"), always_inline)) static Vec high_nibbles(Vec v) {
        return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(15));
    }
    // A 16-byte pattern in every 16-byte lane.
    __attribute__((target("sse2"), always_inline)) static Vec lanes(__m128i x) { return x; }
    // PSHUFB: table's byte (index & 15) in each lane, 0 where index has bit 7.
    __attribute__((target("ssse3"), always_inline)) static Vec shuffle(Vec table, Vec index) {
        return _mm_shuffle_epi8(table, index);
    }
    // PSHUFB with 0x80 selects zero.
    __attribute__((target("ssse3"), always_inline)) static Vec shift_down(Vec v, unsigned skip) {
        alignas(16) static constexpr int8_t kShift[32] = {
            0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
            -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128};
        return _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kShift + skip)));
    }
};

// 16-byte blocks with SSE2 alone: the shift is two 64-bit shifts, of each
// half and of the half above it into it, after a whole-half shift when
// skip is 8 or more.  SSE2 shifts by 64 or more give zero.
struct Block16Sse2 : Block16 {
    __attribute__((target("sse2"), always_inline)) static Vec shift_down(Vec v, unsigned skip) {
        if (skip >= 8) {
            v = _mm_srli_si128(v, 8);
            skip -= 8;
        }
        const __m128i down = _mm_cvtsi32_si128(int(8 * skip)), up = _mm_cvtsi32_si128(int(64 - 8 * skip));
        return _mm_or_si128(_mm_srl_epi64(v, down), _mm_sll_epi64(_mm_srli_si128(v, 8), up));
    }
    // The tests without PTEST.
    __attribute__((target("sse2"), always_inline)) static bool none(Vec v) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
    }
    __attribute__((target("sse2"), always_inline)) static bool within(Vec mask, Vec v) {
        return none(_mm_andnot_si128(mask, v));
    }
};

// 32-byte blocks (AVX2).
struct Block32 {
    static constexpr unsigned width = 32;
    using Vec = __m256i;
    using Mask = uint32_t;
    static constexpr Mask kAll = 0xFFFFFFFF;
    static constexpr bool kMaskRegisters = false;
    __attribute__((target("avx2"), always_inline)) static Vec loadu(const char *p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    }
    __attribute__((target("avx2"), always_inline)) static Vec load(const char *p) {
        return _mm256_load_si256(reinterpret_cast<const __m256i *>(p));
    }
    __attribute__((target("avx2"), always_inline)) static Mask zeros(Vec v) {
        return Mask(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
    }
    // Byte operations for kernels written once for both widths.
    __attribute__((target("avx2"), always_inline)) static Vec splat(char c) { return _mm256_set1_epi8(c); }
    __attribute__((target("avx2"), always_inline)) static Vec equal(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
    __attribute__((target("avx2"), always_inline)) static Vec less(Vec a, Vec b) { return _mm256_cmpgt_epi8(b, a); }
    __attribute__((target("avx2"), always_inline)) static Vec min(Vec a, Vec b) { return _mm256_min_epu8(a, b); }
    __attribute__((target("avx2"), always_inline)) static Vec add(Vec a, Vec b) { return _mm256_add_epi8(a, b); }
    __attribute__((target("avx2"), always_inline)) static Vec bit_and(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    __attribute__((target("avx2"), always_inline)) static Vec bit_or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    __attribute__((target("avx2"), always_inline)) static Vec bit_xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
    __attribute__((target("avx2"), always_inline)) static Vec and_not(Vec a, Vec b) {
        return _mm256_andnot_si256(a, b);
    }
    __attribute__((target("avx2"), always_inline)) static Mask bits(Vec v) { return Mask(_mm256_movemask_epi8(v)); }
    __attribute__((target("avx2"), always_inline)) static Mask has_bit(Vec v, Vec bit) {
        return bits(_mm256_cmpeq_epi8(_mm256_and_si256(v, bit), bit));
    }
    __attribute__((target("avx2"), always_inline)) static Mask equal_bits(Vec a, Vec b) {
        return bits(_mm256_cmpeq_epi8(a, b));
    }
    __attribute__((target("avx2"), always_inline)) static Mask less_bits(Vec a, Vec b) {
        return bits(_mm256_cmpgt_epi8(b, a));
    }
    __attribute__((target("avx2"), always_inline)) static bool none(Vec v) { return _mm256_testz_si256(v, v); }
    __attribute__((target("avx2"), always_inline)) static bool within(Vec mask, Vec v) {
        return _mm256_testc_si256(mask, v);
    }
    __attribute__((target("avx2"), always_inline)) static Vec high_nibbles(Vec v) {
        return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(15));
    }
    __attribute__((target("avx2"), always_inline)) static Vec lanes(__m128i x) {
        return _mm256_broadcastsi128_si256(x);
    }
    __attribute__((target("avx2"), always_inline)) static Vec shuffle(Vec table, Vec index) {
        return _mm256_shuffle_epi8(table, index);
    }
    // VPSHUFB shuffles within each 16-byte lane.  Lane by lane, the result
    // is bytes skip to skip + 15 of (v's lane, the lane above it or zeros):
    // one shuffle takes what comes from v itself, the other what comes from
    // the lane above.  kSelect[16 + i] is i, every other entry selects zero;
    // read at 16 + skip it picks from v, read at skip from the lane above.
    // A skip of 16 or more leaves only the upper lane's bytes, in the lower
    // lane, and the same two reads give exactly that.
    __attribute__((target("avx2"), always_inline)) static Vec shift_down(Vec v, unsigned skip) {
        alignas(16) static constexpr int8_t kSelect[64] = {
            -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
            0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
            -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
            -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128};
        const __m256i above = _mm256_permute2x128_si256(v, v, 0x81);  // (upper lane, zeros)
        const __m256i own =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(kSelect + 16 + skip)));
        const __m256i next =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(kSelect + skip)));
        return _mm256_or_si256(_mm256_shuffle_epi8(v, own), _mm256_shuffle_epi8(above, next));
    }
};

// The AVX-512 blocks have no byte permute across lanes (that is VBMI, which
// level 16 lacks), so they shift no block into place: their page-end read
// is a masked load instead, which suppresses the faults of the bytes it
// leaves out and reads them as zeros.

// 32-byte blocks under AVX-512 (EVEX): the registers of Block32, its byte
// operations from it, and compares into mask registers.  Wide registers
// lower the clock on some Intel server parts; these do not.
struct Block32Evex : Block32 {
    static constexpr bool kMaskRegisters = true;
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Mask zeros(Vec v) {
        return Mask(_mm256_testn_epi8_mask(v, v));
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Mask has_bit(Vec v, Vec bit) {
        return Mask(_mm256_test_epi8_mask(v, bit));
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Mask equal_bits(Vec a, Vec b) {
        return Mask(_mm256_cmpeq_epi8_mask(a, b));
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Mask less_bits(Vec a, Vec b) {
        return Mask(_mm256_cmplt_epi8_mask(a, b));
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec load_head(const char *p, unsigned n) {
        return _mm256_maskz_loadu_epi8(__mmask32((1u << n) - 1), p);
    }
};

// 64-byte blocks (AVX-512 F and BW).  A byte compare gives a mask register;
// as a vector (equal, less) it is widened back to bytes, which kernels
// written once for every width pay one instruction for.
struct Block64 {
    static constexpr unsigned width = 64;
    using Vec = __m512i;
    using Mask = uint64_t;
    static constexpr Mask kAll = ~Mask(0);
    static constexpr bool kMaskRegisters = true;
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec loadu(const char *p) {
        return _mm512_loadu_si512(p);
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec load(const char *p) {
        return _mm512_load_si512(p);
    }
    // n < 64.
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec load_head(const char *p, unsigned n) {
        return _mm512_maskz_loadu_epi8((uint64_t(1) << n) - 1, p);
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Mask zeros(Vec v) {
        return _mm512_testn_epi8_mask(v, v);
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec splat(char c) { return _mm512_set1_epi8(c); }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec equal(Vec a, Vec b) {
        return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b));
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec less(Vec a, Vec b) {
        return _mm512_movm_epi8(_mm512_cmplt_epi8_mask(a, b));
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec min(Vec a, Vec b) {
        return _mm512_min_epu8(a, b);
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec add(Vec a, Vec b) {
        return _mm512_add_epi8(a, b);
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec bit_and(Vec a, Vec b) {
        return _mm512_and_si512(a, b);
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec bit_or(Vec a, Vec b) {
        return _mm512_or_si512(a, b);
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec bit_xor(Vec a, Vec b) {
        return _mm512_xor_si512(a, b);
    }
    // As an operator: GCC 12's intrinsic reads an undefined vector, which
    // its own uninitialised-use warning finds.
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec and_not(Vec a, Vec b) { return ~a & b; }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Mask bits(Vec v) { return _mm512_movepi8_mask(v); }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Mask has_bit(Vec v, Vec bit) {
        return _mm512_test_epi8_mask(v, bit);
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Mask equal_bits(Vec a, Vec b) {
        return _mm512_cmpeq_epi8_mask(a, b);
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Mask less_bits(Vec a, Vec b) {
        return _mm512_cmplt_epi8_mask(a, b);
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static bool none(Vec v) {
        return _mm512_test_epi64_mask(v, v) == 0;
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static bool within(Vec mask, Vec v) {
        return none(and_not(mask, v));
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec high_nibbles(Vec v) {
        return _mm512_and_si512(_mm512_srli_epi16(v, 4), _mm512_set1_epi8(15));
    }
    // The zero-masked form: GCC 12's plain one reads an undefined vector too.
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec lanes(__m128i x) {
        return _mm512_maskz_broadcast_i32x4(0xFFFF, x);
    }
    __attribute__((target(KX_TARGET_AVX512), always_inline)) static Vec shuffle(Vec table, Vec index) {
        return _mm512_shuffle_epi8(table, index);
    }
};

}  // namespace kx
