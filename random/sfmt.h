// SFMT-11213, alone or combined with the Mother multiply-with-carry step,
// on a caller's block of at least 1536 bytes: its record and its core
// operations.  The record sits at the block pointer rounded down to 16 plus
// 16, so the vector fields are 16-byte aligned wherever the block starts
// and the fields never leave it.
//
// Two paths, chosen as for the other generators: the level stored at
// seeding picks the SSE2 or the scalar forms of the regeneration and the
// double (random/paths.h).  The per-word output is the same code on both:
// a load at the read position, which only a renewal of the state leaves.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "random/conversions.h"
#include "random/mother.h"
#include "random/paths.h"
#include "random/record.h"

namespace kx {

inline constexpr uint32_t kSfmtBlockBytes = 1536;
inline constexpr uint32_t kSfmtWords = 352;  // 88 elements of 128 bits
inline constexpr uint32_t kSfmtStateBytes = kSfmtWords * 4;
inline constexpr uint32_t kSfmtSeededMarker = 0xEFFFF7FBu;  // MSK1

// The library's constant table: Mother factors (as 64-bit slots, ready to
// copy), the masks MSK1..MSK4 and the period certification vector.
struct alignas(16) SfmtConstants {
    uint64_t factors[4];
    uint32_t masks[4];
    uint32_t parity[4];
};
extern const SfmtConstants sfmt_constants;

// A Mother word in the lower half of a 64-bit slot.  The step reads the
// lower halves only; the upper halves have no effect on any result.
struct MotherSlot {
    uint32_t word;
    uint32_t upper;
};

struct SfmtRecord {
    MotherSlot older[3];  // x(n-4), x(n-3), x(n-2)
    // x(n-1) and the carry: one little-endian 64-bit value.
    uint32_t newest;
    uint32_t carry;
    // 1.0 once seeded (0.0 before); the doubles are built under it.
    double one;
    double last_double;  // passes the SSE2 double to the x87 return (32-bit)
    // Factors in the lower halves; the upper half of the first holds the
    // instruction-set level stored at seeding, the others are zero.
    MotherSlot factors[4];
    uint32_t interval_length;  // IRandomX cache
    uint32_t interval_limit;
    int32_t combine;    // 1: outputs add the Mother stream; 0: SFMT alone
    uint32_t position;  // bytes of the state delivered, 0 to 1408
    uint32_t masks[4];  // masks[0] doubles as the seeded marker
    alignas(16) uint32_t w[kSfmtWords];

    int32_t level() const { return int32_t(factors[0].upper); }
};

static_assert(offsetof(SfmtRecord, newest) == 24 && offsetof(SfmtRecord, carry) == 28);
static_assert(offsetof(SfmtRecord, one) == 32 && offsetof(SfmtRecord, factors) == 48);
static_assert(offsetof(SfmtRecord, interval_length) == 80 && offsetof(SfmtRecord, position) == 92);
static_assert(offsetof(SfmtRecord, masks) == 96 && offsetof(SfmtRecord, w) == 112);
static_assert(16 + sizeof(SfmtRecord) == kSfmtBlockBytes, "the state ends with an aligned block");

inline SfmtRecord &sfmt_record(void *block) { return *place_record<SfmtRecord>(block); }

// What an unseeded record turns into when its regeneration finds the marker
// missing: the stream of this seed, alone.
inline constexpr uint32_t kSfmtUnseededSeed = 0;

// ---- The parts (sfmt.cpp and the path forms) ------------------------------

// The state and the Mother words from a number or an array, and the combine
// flag; completing the seeding is left to sfmt_complete_seeding.
void sfmt_fill(SfmtRecord &r, uint32_t seed, int32_t combine);
void sfmt_fill_by_array(SfmtRecord &r, const uint32_t *seeds, int32_t count, int32_t combine);
// The constant fields, the level and the period certification.
void sfmt_set_constants(SfmtRecord &r, int32_t level);

// The Mother step on the record's own words (the same integer step as the
// Mother generator's); returns x(n-1) from before the step.
inline uint32_t sfmt_mother_step(SfmtRecord &r) {
    return mother_recurrence({r.older[0].word, r.older[1].word, r.older[2].word, r.newest, r.carry}, r.factors[0].word,
                             r.factors[1].word, r.factors[2].word, r.factors[3].word);
}

// The forms (sfmt_sse2.cpp, sfmt_scalar.cpp).  A regeneration renews all 88
// elements and leaves the read position to the caller.
void sfmt_regenerate_sse2(SfmtRecord &r);
void sfmt_regenerate_scalar(SfmtRecord &r);

// The double from two consecutive words at `words` (lower half first), with
// the Mother step when combined: (v >> 12) * 2^-52 for the 64-bit v.
// Combined, x(n-1) goes into the upper half of v and the carry with its
// 16-bit halves swapped into the lower half, both from before the step.
// Both forms build 1 + (v >> 12) * 2^-52 under the record's own 1.0, so an
// unseeded record (1.0 and every word still zero) gives 0.0, and no record,
// however torn, gives a double outside [0, 1).
KX_KERNEL KX_SSE2 inline double sfmt_double_sse2(SfmtRecord &r, const unsigned char *words) {
    __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(words));
    if (r.combine) {
        const uint32_t rot16 = r.carry << 16 | r.carry >> 16;
        v = _mm_add_epi64(v, _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(rot16)), _mm_cvtsi32_si128(int(r.newest))));
        sfmt_mother_step(r);
    }
    const __m128d one = _mm_load_sd(&r.one);
    const __m128d one_plus = _mm_or_pd(_mm_castsi128_pd(_mm_srli_epi64(v, 12)), one);
    // korvan32 returns it in ST0 through this field: one 8-byte store, one
    // 8-byte load.
    _mm_store_sd(&r.last_double, unit_from_one_plus(one_plus, one));
    return r.last_double;
}

KX_KERNEL double sfmt_double_scalar(SfmtRecord &r, const unsigned char *words);

template <Paths P>
void sfmt_complete_seeding(SfmtRecord &r, int32_t level);

// A renewal of the state.  A record that was never seeded (the contract is
// to seed first) becomes, rather than zeros forever, the default stream
// from here on, seeded as a seeding on the instance would be.
template <Paths P>
void sfmt_regenerate(SfmtRecord &r) {
    if (r.masks[0] != kSfmtSeededMarker) {
        sfmt_fill(r, kSfmtUnseededSeed, 0);
        sfmt_complete_seeding<P>(r, seeding_level());
        return;
    }
    if (takes_sse2<P>(r.level()))
        sfmt_regenerate_sse2(r);
    else
        sfmt_regenerate_scalar(r);
}

template <Paths P>
void sfmt_complete_seeding(SfmtRecord &r, int32_t level) {
    sfmt_set_constants(r, level);
    if (r.combine) sfmt_mother_step(r);
    sfmt_regenerate<P>(r);
    r.position = 0;
}

// The word plus the Mother stream's, out of the alone path's way: that
// path then needs no registers saved.
KX_KERNEL uint32_t sfmt_combined(SfmtRecord &r, uint32_t word);

// The word after the last: renew, deliver word 0, and combine.
template <Paths P>
KX_KERNEL __attribute__((noinline)) uint32_t sfmt_next_renewing(SfmtRecord &r) {
    sfmt_regenerate<P>(r);
    r.position = 4;
    const uint32_t word = r.w[0];
    return r.combine ? sfmt_combined(r, word) : word;
}

// ---- Core operations on a block -------------------------------------------

// The seedings do nothing to a block smaller than 1536 bytes and report it
// by returning false.  A negative count seeds as count 0 and reads nothing.
template <Paths P = kBuildPaths>
bool sfmt_seed(void *block, uint32_t size, uint32_t seed, int32_t combine, int32_t level) {
    if (size < kSfmtBlockBytes) return false;
    SfmtRecord &r = sfmt_record(block);
    sfmt_fill(r, seed, combine);
    sfmt_complete_seeding<P>(r, level);
    return true;
}

template <Paths P = kBuildPaths>
bool sfmt_seed_by_array(void *block, uint32_t size, const uint32_t *seeds, int32_t count, int32_t combine,
                        int32_t level) {
    if (size < kSfmtBlockBytes) return false;
    SfmtRecord &r = sfmt_record(block);
    sfmt_fill_by_array(r, seeds, count, combine);
    sfmt_complete_seeding<P>(r, level);
    return true;
}

// The read position counts bytes, so the word is one load at it.  A
// position torn by an unserialised seeding stays below 1408 or renews the
// state, so the load stays inside the state.
template <Paths P = kBuildPaths>
inline uint32_t sfmt_next(void *block) {
    SfmtRecord &r = sfmt_record(block);
    const uint32_t position = r.position;
    if (position >= kSfmtStateBytes) return sfmt_next_renewing<P>(r);
    uint32_t word;
    __builtin_memcpy(&word, reinterpret_cast<const unsigned char *>(r.w) + position, 4);
    r.position = position + 4;
    return r.combine ? sfmt_combined(r, word) : word;
}

// Two consecutive words; a single word left before a renewal is skipped.
template <Paths P = kBuildPaths>
double sfmt_double(void *block) {
    SfmtRecord &r = sfmt_record(block);
    if (r.position >= kSfmtStateBytes - 4) {
        sfmt_regenerate<P>(r);
        r.position = 0;
    }
    const unsigned char *words = reinterpret_cast<const unsigned char *>(r.w) + r.position;
    r.position += 8;
    return takes_sse2<P>(r.level()) ? sfmt_double_sse2(r, words) : sfmt_double_scalar(r, words);
}

template <Paths P = kBuildPaths>
inline int32_t sfmt_irandom(void *block, int32_t min, int32_t max) {
    return irandom<EmptyWhen::kMaxBelowMin>(sfmt_next<P>(block), min, max);
}

template <Paths P = kBuildPaths>
int32_t sfmt_irandomx(void *block, int32_t min, int32_t max) {
    SfmtRecord &r = sfmt_record(block);
    return irandomx({r.interval_length, r.interval_limit}, min, max, [block] { return sfmt_next<P>(block); });
}

}  // namespace kx
