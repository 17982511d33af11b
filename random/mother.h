// The Mother generator, a multiply-with-carry generator with four lags:
// its record and its core operations.
//
//   t = 2111111111 x(n-4) + 1492 x(n-3) + 1776 x(n-2) + 5115 x(n-1) + carry
//   x(n) = t mod 2^32, carry = t >> 32
//
// A step returns the word made by the step before it, and leaves behind the
// double of the word the next step returns.  Operations take the caller's
// pointer and find the record at it rounded down to 16, plus 16.
#pragma once
#include <stdint.h>

#include "random/conversions.h"
#include "random/paths.h"
#include "random/record.h"

namespace kx {

inline constexpr uint32_t kMotherFactors[4] = {2111111111u, 1492u, 1776u, 5115u};

struct alignas(16) MotherState {
    double one;
    // Level stored at seeding (32-bit build); 4 or more picks SSE2.
    int32_t level;
    // Where the SSE2 step's shift drops the oldest word.  Never read.
    uint32_t scratch;
    // x(n-4), x(n-3), x(n-2), x(n-1): one aligned 16-byte load.
    uint32_t x[4];
    // Directly after x(n-1), so a step stores the new word and the new
    // carry with one 8-byte write; the zero word after it lets the carry
    // load as a 64-bit addend.
    uint32_t carry;
    uint32_t zero;
    // 1 + x(n-1) * 2^-32, built from bits.
    double newest;
    // The factors in the order of the words they multiply.
    uint32_t factors[4];
};

static_assert(__builtin_offsetof(MotherState, scratch) == 12);
static_assert(__builtin_offsetof(MotherState, x) == 16);
static_assert(__builtin_offsetof(MotherState, carry) == 32);
static_assert(__builtin_offsetof(MotherState, newest) == 40);
static_assert(__builtin_offsetof(MotherState, factors) == 48);
static_assert(sizeof(MotherState) == 64);

// Path kernels: mother_sse2.cpp, mother_scalar.cpp.  One step each.
uint32_t mother_step_sse2(MotherState &r);
uint32_t mother_step_scalar(MotherState &r);

template <Paths P = kBuildPaths>
inline uint32_t mother_step(MotherState &r) {
    if (!takes_sse2<P>(r.level)) return mother_step_scalar(r);
    return mother_step_sse2(r);
}

// Clears the record, writes its constants and the five seeded words.
void mother_reset(MotherState &r, uint32_t seed);

// ---- Core operations on a record ----------------------------------------

// The 64-bit build neither stores nor reads the level.
template <Paths P = kBuildPaths>
void mother_init(void *record, uint32_t seed, int32_t level) {
    MotherState &r = *place_record<MotherState>(record);
    mother_reset(r, seed);
    if constexpr (P == Paths::kBoth) r.level = level;
    for (int k = 0; k < 20; ++k) mother_step<P>(r);
}

template <Paths P = kBuildPaths>
inline uint32_t mother_bits(void *record) {
    return mother_step<P>(*place_record<MotherState>(record));
}

template <Paths P = kBuildPaths>
inline double mother_double(void *record) {
    MotherState &r = *place_record<MotherState>(record);
    const double d = r.newest - r.one;
    mother_step<P>(r);
    return d;
}

template <Paths P = kBuildPaths>
inline int32_t mother_irandom(void *record, int32_t min, int32_t max) {
    return irandom<EmptyWhen::kDifferenceTopBit>(mother_bits<P>(record), min, max);
}

}  // namespace kx
