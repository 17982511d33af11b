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
    // 1 + x(n-1) * 2^-32, built from bits.  The doubles returned are made
    // from x(n-1) itself (see mother_double_sse2).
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

// One multiply-with-carry step on four words (oldest first) and a carry,
// in integer arithmetic: four 32 x 32 -> 64-bit products (IMUL r64 in
// korvan64, MUL in korvan32) summed with the carry.  Returns x3 from before
// the step and leaves the low half of the sum in x3, the high half in carry.
//
// Each call's words and carry come from the stores of the call before, so
// every load is shaped to forward from exactly one earlier store: the words
// move down and the new word and carry are written as 32-bit stores, each
// read back by one 32-bit load.  (One 16-byte load of the four words after
// three narrower stores cannot forward on any x86 processor and stalls
// every call.)  The product of the newest word is added last: it is the
// only term that waits for the step before, so a step costs that load, one
// multiplication and one addition on its critical path.
struct MotherWords {
    uint32_t &x0, &x1, &x2, &x3, &carry;
};

inline uint32_t mother_recurrence(MotherWords m, uint32_t f0, uint32_t f1, uint32_t f2, uint32_t f3) {
    const uint32_t x0 = m.x0, x1 = m.x1, x2 = m.x2, x3 = m.x3;
    const uint64_t older = uint64_t(f0) * x0 + uint64_t(f1) * x1 + uint64_t(f2) * x2 + m.carry;
    const uint64_t t = older + uint64_t(f3) * x3;
    m.x3 = uint32_t(t);
    m.carry = uint32_t(t >> 32);
    m.x0 = x1;
    m.x1 = x2;
    m.x2 = x3;
    return x3;
}

// The step on a Mother record, the same on both paths and in both builds.
// It also leaves the double of the new newest word, built from bits under
// the record's own 1.0 (so an unseeded record, whose 1.0 is still zero,
// gives 0.0).
__attribute__((always_inline)) inline uint32_t mother_step_body(MotherState &r) {
    const uint32_t w = mother_recurrence({r.x[0], r.x[1], r.x[2], r.x[3], r.carry}, r.factors[0], r.factors[1],
                                         r.factors[2], r.factors[3]);
    // In two halves, which korvan32 writes with 32-bit stores and korvan64
    // merges into one.  The lower half of 1.0 (or of an unseeded 0.0) is 0.
    uint32_t halves[2];
    __builtin_memcpy(halves, &r.one, 8);
    halves[0] = r.x[3] << 20;
    halves[1] |= r.x[3] >> 12;
    __builtin_memcpy(&r.newest, halves, 8);
    return w;
}

// korvan32 inlines the step into each export.  korvan64 keeps it in one
// function (mother.cpp) built without straight-line vectorisation: with
// SSE2 in its baseline, GCC would gather the four shifted words into one
// 16-byte store, which puts the new word on a longer path through a vector
// register and makes the next step's loads wait for it.
#if defined(__x86_64__)
uint32_t mother_step(MotherState &r);
#else
inline uint32_t mother_step(MotherState &r) { return mother_step_body(r); }
#endif

// Clears the record, writes its constants and the five seeded words.
void mother_reset(MotherState &r, uint32_t seed);

// ---- Core operations on a record ----------------------------------------

// The 64-bit build neither stores nor reads the level.
template <Paths P = kBuildPaths>
void mother_init(void *record, uint32_t seed, int32_t level) {
    MotherState &r = *place_record<MotherState>(record);
    mother_reset(r, seed);
    if constexpr (P == Paths::kBoth) r.level = level;
    for (int k = 0; k < 20; ++k) mother_step(r);
}

template <Paths P = kBuildPaths>
inline uint32_t mother_bits(void *record) {
    return mother_step(*place_record<MotherState>(record));
}

// The double of the word the next step returns, x(n-1) * 2^-32.  The SSE2
// path makes it as 1 + x(n-1) * 2^-32 minus 1.0, with the word read by a
// 32-bit load that forwards from the step before (the newest double of the
// record holds the same bits, but korvan32 stores it in two halves, which a
// 64-bit load could not forward from).
KX_KERNEL KX_SSE2 inline double mother_double_sse2(MotherState &r) {
    const __m128d one = _mm_load_sd(&r.one);
    const __m128i word = _mm_cvtsi32_si128(int(r.x[3]));
    const __m128d one_plus = _mm_or_pd(_mm_castsi128_pd(_mm_slli_epi64(word, 20)), one);
    const double d = _mm_cvtsd_f64(unit_from_one_plus(one_plus, one));
    mother_step(r);
    return d;
}

KX_KERNEL __attribute__((noinline)) inline double mother_double_scalar(MotherState &r) {
    const double d = unit_double_under<32>(r.x[3], r.one);
    mother_step(r);
    return d;
}

template <Paths P = kBuildPaths>
inline double mother_double(void *record) {
    MotherState &r = *place_record<MotherState>(record);
    if (takes_sse2<P>(r.level)) return mother_double_sse2(r);
    return mother_double_scalar(r);
}

template <Paths P = kBuildPaths>
inline int32_t mother_irandom(void *record, int32_t min, int32_t max) {
    return irandom<EmptyWhen::kDifferenceTopBit>(mother_bits<P>(record), min, max);
}

}  // namespace kx
