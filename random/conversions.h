// From a generator's 32-bit words to what callers ask for: a double in
// [0, 1), an integer in [min, max] from one multiplication, and an exactly
// uniform one by rejection.  Shared by every generator.
#pragma once
#include <emmintrin.h>
#include <stdint.h>

#include "arith/div64.h"
#include "dispatch/target.h"

// Code for the SSE2 paths.  In korvan32 only these functions use SSE2: the
// rest of the build runs on processors without it.
#define KX_SSE2 __attribute__((target(KX_TARGET_SSE2)))
// Code that runs only where the level says AVX2.
#define KX_AVX2 __attribute__((target(KX_TARGET_AVX2)))

namespace kx {

inline constexpr int32_t kEmptyInterval = INT32_MIN;  // 0x80000000
inline constexpr uint64_t kOneBits = 0x3FF0000000000000ull;

// 1 + b * 2^-32 as a bit pattern: b in the upper 32 bits of the mantissa.
// Subtracting 1.0 from it is exact, so no integer conversion is ever needed.
constexpr uint64_t unit_double_bits(uint32_t b) { return kOneBits | (uint64_t(b) << 20); }

inline double double_from_bits(uint64_t bits) { return __builtin_bit_cast(double, bits); }

// ---- Doubles that no caller's floating-point settings can change ---------
//
// A generator double is the same under every x87 precision control and
// every rounding mode, x87 or MXCSR.  korvan32's own floating-point code is
// x87, whose additions round to the caller's precision control (24 bits
// would keep 24 of the 32 random bits), so no double is ever made by an x87
// operation: the SSE2 paths subtract in an SSE register, and the scalar
// paths, for processors without SSE2, build the double from integer bits.
// Returning it in ST0 is a load, which is exact.

// (1 + f) - 1.0 = f for the double 1 + f of a word or of 52 bits.  The
// subtraction is exact, so no rounding mode changes its value; only its
// sign when f = 0, which rounding toward minus infinity makes -0.0.  MAXSD
// returns its second operand, +0.0, when both are zeros.
KX_SSE2 inline __m128d unit_from_one_plus(__m128d one_plus, __m128d one) {
    return _mm_max_sd(_mm_sub_sd(one_plus, one), _mm_setzero_pd());
}

// m * 2^-bits for m < 2^bits (bits 32 or 52), from integer operations only:
// the leading bit of m becomes the implicit one.
template <int Bits>
inline double exact_unit_double(uint64_t m) {
    static_assert(Bits <= 52);
    if (m == 0) return 0.0;
    const int top = 63 - __builtin_clzll(m);  // m = 2^top * 1.xxx
    const uint64_t fraction = (m << (52 - top)) & ((uint64_t(1) << 52) - 1);
    return double_from_bits(uint64_t(1023 + top - Bits) << 52 | fraction);
}

// What an SSE2 path computes from m and a record's 1.0, (1.0 OR m placed
// under it) - 1.0, on a scalar path.  The field holds 1.0 once seeded and
// 0.0 before (or while a seeding clears it); with 0.0 the bits alone are
// the double, a value below 2^-1022.
template <int Bits>
inline double unit_double_under(uint64_t m, const double &one) {
    uint64_t one_bits;
    __builtin_memcpy(&one_bits, &one, 8);
    if (one_bits == 0) return double_from_bits(m << (52 - Bits));
    return exact_unit_double<Bits>(m);
}

// When IRandom treats an interval as empty.
enum class EmptyWhen {
    kDifferenceTopBit,  // max - min (mod 2^32) has its top bit set
    kMaxBelowMin,       // max < min as signed numbers
};

// IRandom on the word b, already drawn.  The full range (length 2^32, only
// reachable with kMaxBelowMin) gives min + b: every word is its own result.
template <EmptyWhen Rule>
inline int32_t irandom(uint32_t b, int32_t min, int32_t max) {
    const uint32_t diff = uint32_t(max) - uint32_t(min);
    if (Rule == EmptyWhen::kDifferenceTopBit ? int32_t(diff) < 0 : max < min) return kEmptyInterval;
    const uint32_t length = diff + 1;
    const uint32_t offset = length ? uint32_t((uint64_t(b) * length) >> 32) : b;
    return int32_t(uint32_t(min) + offset);
}

// The exact-interval cache a record keeps (its length and rejection limit).
struct IntervalCache {
    uint32_t &length;
    uint32_t &limit;
};

// IRandomX: exactly uniform in [min, max], drawing words with next() until
// one falls below the cached rejection limit.  The limit is recomputed only
// when the length changes.  The full range takes one word as it is.
template <typename Next>
inline int32_t irandomx(IntervalCache cache, int32_t min, int32_t max, Next &&next) {
    if (max < min) return kEmptyInterval;
    if (max == min) return min;
    const uint32_t length = uint32_t(max) - uint32_t(min) + 1;
    if (length == 0) return int32_t(uint32_t(min) + next());
    // Every limit is at least 2^31 - 1 (2^32 - length - 1 for a length up
    // to 2^31, length - 1 above).  A smaller one is a cache that a seeding
    // cleared under an unserialised caller, beside a length it had not yet
    // cleared: it is recomputed, and read once, so that the loop never
    // rejects nearly every word.
    uint32_t limit = cache.limit;
    if (length != cache.length || limit < 0x7FFFFFFFu) {
        // length >= 2, so 2^32 / length fits 32 bits.
        limit = length * udiv64_32(1, 0, length) - 1;
        cache.limit = limit;
        cache.length = length;
    }
    for (;;) {
        const uint64_t p = uint64_t(next()) * length;
        if (uint32_t(p) <= limit) return int32_t(uint32_t(min) + uint32_t(p >> 32));
    }
}

}  // namespace kx
