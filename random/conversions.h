// From a generator's 32-bit words to what callers ask for: a double in
// [0, 1), an integer in [min, max] from one multiplication, and an exactly
// uniform one by rejection.  Shared by every generator.
#pragma once
#include <stdint.h>

#include "arith/div64.h"

namespace kx {

inline constexpr int32_t kEmptyInterval = INT32_MIN;  // 0x80000000
inline constexpr uint64_t kOneBits = 0x3FF0000000000000ull;

// 1 + b * 2^-32 as a bit pattern: b in the upper 32 bits of the mantissa.
// Subtracting 1.0 from it is exact, so no integer conversion is ever needed.
constexpr uint64_t unit_double_bits(uint32_t b) { return kOneBits | (uint64_t(b) << 20); }

inline double double_from_bits(uint64_t bits) { return __builtin_bit_cast(double, bits); }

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
    if (length != cache.length) {
        // length >= 2, so 2^32 / length fits 32 bits.
        cache.limit = length * udiv64_32(1, 0, length) - 1;
        cache.length = length;
    }
    for (;;) {
        const uint64_t p = uint64_t(next()) * length;
        if (uint32_t(p) <= cache.limit) return int32_t(uint32_t(min) + uint32_t(p >> 32));
    }
}

}  // namespace kx
