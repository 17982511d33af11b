// The Mersenne Twister MT19937: its record and its core operations.
//
// Every operation takes the caller's pointer and finds the record at that
// pointer rounded down to 16, plus 16 (random/record.h).  The exported
// functions apply them to the library-owned instance.
//
// Two paths.  Both temper four state words at a time into a four-word
// output buffer with their doubles beside them, so three calls in four are
// a load and an index increment.  The SSE2 path tempers and regenerates
// with 128-bit operations, the scalar path one word at a time.  Both
// deliver one stream after seeding from a number.  After seeding from an
// array the scalar stream starts one MT19937 output earlier: both paths
// first deliver the cleared buffer (four zeros on the SSE2 path, one on the
// scalar path) and the 624 freshly mixed words, and the warm-ups, 629 and
// 625 draws, end one output apart.
#pragma once
#include <stdint.h>

#include "dispatch/slot.h"
#include "random/conversions.h"
#include "random/paths.h"
#include "random/record.h"

namespace kx {

inline constexpr uint32_t kMtWords = 624;
inline constexpr uint32_t kMtMiddle = 397;
inline constexpr uint32_t kMtMatrix = 0x9908B0DFu;
inline constexpr uint32_t kMtUpperMask = 0x80000000u;
inline constexpr uint32_t kMtLowerMask = 0x7FFFFFFFu;
inline constexpr uint32_t kMtTemperB = 0x9D2C5680u;
inline constexpr uint32_t kMtTemperC = 0xEFC60000u;
inline constexpr uint32_t kMtMirror = 4;

struct alignas(16) MersenneState {
    // Tempered outputs of the current group, delivered in order.
    uint32_t out[4];
    // 1 + out[k] * 2^-32 for each word, built from bits at refill time.
    // The doubles returned are made from out[] itself (see
    // mersenne_double_sse2), so a torn record cannot put them outside [0, 1).
    double dbl[4];
    // Next out[] word to deliver, 0 to 4 (4: used up).
    uint32_t buffer_index;
    // Instruction-set level stored at seeding; 4 or more picks SSE2.
    int32_t level;
    // IRandomX's cache: the last interval length and its rejection limit.
    uint32_t cached_length;
    uint32_t cached_limit;
    // Constants every seeding writes, already repeated across the lanes
    // the vector code loads them into.
    uint32_t temper_b[4];
    uint32_t temper_c[4];
    double one[2];
    // Next state word to temper, 0 to 624 (624: regenerate first).
    uint32_t state_index;
    uint32_t upper_mask, lower_mask, matrix;
    // The leading mirror (old mt[620..623] during a regeneration), the state
    // mt[0..623] and the trailing mirror (the new mt[0..3]) as one array:
    // the regeneration's loads that reach into a mirror stay inside it.
    uint32_t words[kMtMirror + kMtWords + kMtMirror];

    uint32_t *mt() { return words + kMtMirror; }
    uint32_t *leading_mirror() { return words; }
    uint32_t *trailing_mirror() { return words + kMtMirror + kMtWords; }
};

static_assert(__builtin_offsetof(MersenneState, dbl) == 16);
static_assert(__builtin_offsetof(MersenneState, temper_b) == 64);
static_assert(__builtin_offsetof(MersenneState, one) == 96);
static_assert(__builtin_offsetof(MersenneState, words) == 128);
static_assert(sizeof(MersenneState) == 128 + 4 * (kMtMirror + kMtWords + kMtMirror));

constexpr uint32_t mt_temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & kMtTemperB;
    y ^= (y << 15) & kMtTemperC;
    return y ^ (y >> 18);
}

// Seeding steps shared by both paths: clear the record, store the level and
// the constants, fill mt[] from seed, and mark the state used up (state
// index 624, buffer index 4).
void mersenne_reset(MersenneState &r, uint32_t seed, int32_t level);

// The MT19937 array mixing on a state that mersenne_reset filled from
// 19650218.  A count of 0 or less reads nothing and mixes nothing.
void mersenne_mix_array(MersenneState &r, const uint32_t *seeds, int32_t count);

// The refills (mersenne_sse2.cpp, mersenne_scalar.cpp): the next four
// tempered words and their doubles into the buffer, buffer index 0.  They
// return w, the word the draw that called them delivers.
//
// The SSE2 refill tempers the words at the state index, then regenerates
// once the index reaches 624.  The scalar refill regenerates first, once
// the index has reached 624, then tempers.  That order and a buffer that
// starts one word later (index 3: one cleared word delivered, not four) are
// the whole difference between the paths; the per-word draw is the same
// code on both.
KX_KERNEL uint32_t mersenne_refill_sse2(MersenneState &r, uint32_t w);
KX_KERNEL uint32_t mersenne_refill_scalar(MersenneState &r, uint32_t w);

// The SSE2 path's regeneration in its two forms, the same words from both:
// four words per step, and eight on a processor with AVX2.  They also fill
// both mirrors.  The refill regenerates through mersenne_regenerate_slot,
// which binds on its first call to the first form of the list the
// processor's level allows, whatever the level stored at seeding (which
// the 64-bit build keeps at kLevelSse2).
using MersenneRegenerateFn = void (*)(MersenneState &r);
KX_KERNEL_HIDDEN void mersenne_regenerate_sse2(MersenneState &r);
KX_KERNEL_HIDDEN void mersenne_regenerate_avx2(MersenneState &r);
inline constexpr Variant<MersenneRegenerateFn> mersenne_regenerate_variants[] = {
    {"avx2", mersenne_regenerate_avx2, kLevelAvx2},
    {"sse2", mersenne_regenerate_sse2, kLevelSse2},
};
extern Slot<MersenneRegenerateFn> mersenne_regenerate_slot KX_KERNEL_HIDDEN;

// The next output: three draws in four load a buffered word and advance
// the buffer index; the fourth refills.  The level is read at refills only.
template <Paths P = kBuildPaths>
inline uint32_t mersenne_next(MersenneState &r) {
    const uint32_t i = r.buffer_index;
    // Index 4 only on the first draw after seeding from a number; word 0
    // is still the zero the seeding left there.
    const uint32_t w = r.out[i & 3];
    if (i + 1 < 4) {
        r.buffer_index = i + 1;
        return w;
    }
    return takes_sse2<P>(r.level) ? mersenne_refill_sse2(r, w) : mersenne_refill_scalar(r, w);
}

// The double of the word the next draw delivers, as 1 + b * 2^-32 under the
// record's 1.0 minus that 1.0, in an SSE register (random/conversions.h).
// It is made from the buffered word rather than read from the double
// buffer, so no record, however torn by an unserialised seeding, gives a
// double outside [0, 1): the 1.0 field only ever holds 1.0 or 0.0.
template <Paths P = kBuildPaths>
KX_KERNEL KX_SSE2 inline double mersenne_double_sse2(MersenneState &r) {
    const __m128d one = _mm_load_sd(&r.one[0]);
    const __m128i word = _mm_cvtsi32_si128(int(r.out[r.buffer_index & 3]));
    const __m128d one_plus = _mm_or_pd(_mm_castsi128_pd(_mm_slli_epi64(word, 20)), one);
    const double d = _mm_cvtsd_f64(unit_from_one_plus(one_plus, one));
    mersenne_next<P>(r);
    return d;
}

// ---- Core operations on a record ----------------------------------------

template <Paths P = kBuildPaths>
void mersenne_init(void *record, uint32_t seed, int32_t level) {
    MersenneState &r = *place_record<MersenneState>(record);
    mersenne_reset(r, seed, P == Paths::kSse2Only ? kLevelSse2 : level);
    // Both warm-ups end right after MT19937 output 36: the SSE2 path first
    // delivers five zeros (the first draw and the refill from the cleared
    // trailing mirror), the scalar path one.
    unsigned draws = 42;
    if (!takes_sse2<P>(r.level)) {
        r.buffer_index = 3;
        draws = 38;
    }
    while (draws--) mersenne_next<P>(r);
}

template <Paths P = kBuildPaths>
void mersenne_init_by_array(void *record, const uint32_t *seeds, int32_t count, int32_t level) {
    MersenneState &r = *place_record<MersenneState>(record);
    mersenne_reset(r, 19650218u, P == Paths::kSse2Only ? kLevelSse2 : level);
    mersenne_mix_array(r, seeds, count);
    // The freshly mixed state counts as regenerated: its own 624 words are
    // delivered after the cleared buffer (four zeros on the SSE2 path, one
    // on the scalar path) and before the first regeneration.
    r.state_index = 0;
    r.buffer_index = takes_sse2<P>(r.level) ? 0 : 3;
    unsigned draws = takes_sse2<P>(r.level) ? 629 : 625;
    while (draws--) mersenne_next<P>(r);
}

template <Paths P = kBuildPaths>
inline uint32_t mersenne_bits(void *record) {
    return mersenne_next<P>(*place_record<MersenneState>(record));
}

// The double of the word the next draw delivers, b * 2^-32.  The scalar
// path builds the same value from integer bits (random/conversions.h).
template <Paths P = kBuildPaths>
KX_KERNEL __attribute__((noinline)) double mersenne_double_scalar(MersenneState &r) {
    const double d = unit_double_under<32>(r.out[r.buffer_index & 3], r.one[0]);
    mersenne_next<P>(r);
    return d;
}

template <Paths P = kBuildPaths>
inline double mersenne_double(void *record) {
    MersenneState &r = *place_record<MersenneState>(record);
    if (takes_sse2<P>(r.level)) return mersenne_double_sse2<P>(r);
    return mersenne_double_scalar<P>(r);
}

template <Paths P = kBuildPaths>
inline int32_t mersenne_irandom(void *record, int32_t min, int32_t max) {
    return irandom<EmptyWhen::kDifferenceTopBit>(mersenne_bits<P>(record), min, max);
}

template <Paths P = kBuildPaths>
inline int32_t mersenne_irandomx(void *record, int32_t min, int32_t max) {
    MersenneState &r = *place_record<MersenneState>(record);
    return irandomx(IntervalCache{r.cached_length, r.cached_limit}, min, max, [&r] { return mersenne_next<P>(r); });
}

}  // namespace kx
