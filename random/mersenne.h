// The Mersenne Twister MT19937: its record and its core operations.
//
// Every operation takes the caller's pointer and finds the record at that
// pointer rounded down to 16, plus 16 (random/record.h).  The exported
// functions apply them to the library-owned instance.
//
// Two paths.  The SSE2 path tempers four state words at a time into a
// four-word output buffer with their doubles beside them, so three calls in
// four are a load and an index increment; it regenerates the state four
// words at a time.  The scalar path tempers one word per call and delivers
// it one call later.  Both deliver one stream after seeding from a number.
// After seeding from an array the scalar stream starts one MT19937 output
// earlier: both paths first deliver the cleared buffer (four zeros on the
// SSE2 path, one on the scalar path) and the 624 freshly mixed words, and
// the warm-ups, 629 and 625 draws, end one output apart.
#pragma once
#include <stdint.h>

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
    // Tempered outputs of the current group, delivered in order (the scalar
    // path uses word 0 only: the output its next call delivers).
    uint32_t out[4];
    // 1 + out[k] * 2^-32 for each word, built from bits at refill time.
    double dbl[4];
    // Next out[] word to deliver, 0 to 4 (4: used up).  Scalar path: 0.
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

// Path kernels: mersenne_sse2.cpp, mersenne_scalar.cpp.
void mersenne_refill_sse2(MersenneState &r);
uint32_t mersenne_next_scalar(MersenneState &r);

// The next output on the SSE2 path.  Only every fourth call leaves this
// function, and only every 156th refill regenerates.
inline uint32_t mersenne_next_buffered(MersenneState &r) {
    const uint32_t i = r.buffer_index;
    // Index 4 only on the first draw after seeding from a number; word 0
    // is still the zero the seeding left there.
    const uint32_t w = r.out[i & 3];
    if (i + 1 < 4) {
        r.buffer_index = i + 1;
        return w;
    }
    mersenne_refill_sse2(r);
    return w;
}

template <Paths P = kBuildPaths>
inline uint32_t mersenne_next(MersenneState &r) {
    if (!takes_sse2<P>(r.level)) return mersenne_next_scalar(r);
    return mersenne_next_buffered(r);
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
        r.buffer_index = 0;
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
    r.buffer_index = 0;
    unsigned draws = takes_sse2<P>(r.level) ? 629 : 625;
    while (draws--) mersenne_next<P>(r);
}

template <Paths P = kBuildPaths>
inline uint32_t mersenne_bits(void *record) {
    return mersenne_next<P>(*place_record<MersenneState>(record));
}

// The double of the word the next draw delivers: its 1 + b * 2^-32 was
// built at refill time, so this is a load and an exact subtraction.  The
// scalar path keeps its word and double in element 0 with the buffer index
// at 0, so one expression serves both paths.
template <Paths P = kBuildPaths>
inline double mersenne_double(void *record) {
    MersenneState &r = *place_record<MersenneState>(record);
    const double d = r.dbl[r.buffer_index & 3] - r.one[0];
    mersenne_next<P>(r);
    return d;
}

template <Paths P = kBuildPaths>
inline int32_t mersenne_irandom(void *record, int32_t min, int32_t max) {
    return irandom<EmptyWhen::kDifferenceTopBit>(mersenne_bits<P>(record), min, max);
}

template <Paths P = kBuildPaths>
inline int32_t mersenne_irandomx(void *record, int32_t min, int32_t max) {
    MersenneState &r = *place_record<MersenneState>(record);
    return irandomx(IntervalCache{r.cached_length, r.cached_limit}, min, max,
                    [&r] { return mersenne_next<P>(r); });
}

}  // namespace kx
