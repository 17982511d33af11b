// SFMT-11213, alone or combined with the Mother multiply-with-carry step,
// on a caller's block of at least 1536 bytes.  The record sits at the block
// pointer rounded down to 16 plus 16, so the vector fields are 16-byte
// aligned wherever the block starts and the fields never leave it.
#pragma once
#include <stddef.h>
#include <stdint.h>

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

// A Mother word in the lower half of a 64-bit slot: the SSE2 step multiplies
// two slots per even-lane multiplication and ignores the upper halves.
struct MotherSlot {
    uint32_t word;
    uint32_t upper;
};

struct SfmtRecord {
    MotherSlot older[3];  // x(n-4), x(n-3), x(n-2)
    // x(n-1) and the carry: one little-endian 64-bit value, written whole.
    uint32_t newest;
    uint32_t carry;
    // 1.0 once seeded.  Its zero lower half lets the SSE2 step load the
    // carry as a 64-bit number.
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

// Which forms of the regeneration, the Mother step and the double run.
// kByLevel is what the exports use: the level stored at seeding in the
// 32-bit build (4 or more: SSE2), SSE2 always in the 64-bit build.  The
// other two force a form, for tests.
enum class SfmtPath { kByLevel, kScalar, kSse2 };

inline bool sfmt_uses_sse2(const SfmtRecord &r, SfmtPath path) {
    if (path != SfmtPath::kByLevel) return path == SfmtPath::kSse2;
    return takes_sse2<kBuildPaths>(r.level());
}

// The forms.  Regeneration renews all 88 elements and leaves the read
// position to the caller; the Mother step returns x(n-1) from before it.
void sfmt_regenerate_scalar(SfmtRecord &r);
void sfmt_regenerate_sse2(SfmtRecord &r);
uint32_t sfmt_mother_scalar(SfmtRecord &r);
uint32_t sfmt_mother_sse2(SfmtRecord &r);
// The double from words[0] (low half) and words[1], with the Mother step
// when combined; the read position is already advanced.  The 32-bit build
// passes the result to its x87 return through last_double.
double sfmt_double_sse2(SfmtRecord &r, const uint32_t *words);

// Core operations on a block.  The seedings do nothing to a block smaller
// than 1536 bytes and report it by returning false.  A negative count seeds
// as count 0 and reads nothing.  The exports name their form at compile
// time (kByLevel), so the 64-bit library holds no scalar form; tests pick
// one at run time through the overloads below.
template <SfmtPath path = SfmtPath::kByLevel>
bool sfmt_seed(void *block, uint32_t size, uint32_t seed, int32_t combine);
template <SfmtPath path = SfmtPath::kByLevel>
bool sfmt_seed_by_array(void *block, uint32_t size, const uint32_t *seeds, int32_t count, int32_t combine);
template <SfmtPath path = SfmtPath::kByLevel>
uint32_t sfmt_next(void *block);
template <SfmtPath path = SfmtPath::kByLevel>
double sfmt_double(void *block);
template <SfmtPath path = SfmtPath::kByLevel>
int32_t sfmt_irandom(void *block, int32_t min, int32_t max);
template <SfmtPath path = SfmtPath::kByLevel>
int32_t sfmt_irandomx(void *block, int32_t min, int32_t max);

bool sfmt_seed(void *block, uint32_t size, uint32_t seed, int32_t combine, SfmtPath path);
bool sfmt_seed_by_array(void *block, uint32_t size, const uint32_t *seeds, int32_t count, int32_t combine,
                        SfmtPath path);
uint32_t sfmt_next(void *block, SfmtPath path);
double sfmt_double(void *block, SfmtPath path);
int32_t sfmt_irandom(void *block, int32_t min, int32_t max, SfmtPath path);
int32_t sfmt_irandomx(void *block, int32_t min, int32_t max, SfmtPath path);

// What an unseeded record turns into when its regeneration finds the marker
// missing: the stream of this seed, alone.
inline constexpr uint32_t kSfmtUnseededSeed = 0;

}  // namespace kx
