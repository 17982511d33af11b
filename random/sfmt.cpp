// SFMT-11213: seeding, the scalar forms, the outputs and the six exports.
#include "random/sfmt.h"

#include <type_traits>

#include "dispatch/level.h"
#include "korvan.h"
#include "random/conversions.h"

namespace kx {

constinit const SfmtConstants sfmt_constants = {
    {2111111111, 1492, 1776, 5115},
    {0xEFFFF7FBu, 0xFFFFFFEFu, 0xDFDFBFFFu, 0x7FFFDBFDu},
    {0x00000001u, 0x00000000u, 0xE8148000u, 0xD0C7AFA3u},
};

namespace {

constexpr uint32_t kElements = kSfmtWords / 4;
constexpr uint32_t kPos1 = 68;
constexpr uint32_t kSl1 = 14, kSr1 = 7;  // lane shifts; the element shifts are 24 bits
constexpr uint32_t kMiddle = 172, kLag = 7;

constexpr uint32_t init_step(uint32_t prev, uint32_t i) { return 1812433253u * (prev ^ (prev >> 30)) + i; }
constexpr uint32_t f1(uint32_t x) { return (x ^ (x >> 27)) * 1664525u; }
constexpr uint32_t f2(uint32_t x) { return (x ^ (x >> 27)) * 1566083941u; }
constexpr uint32_t wrap(uint32_t i) { return i >= kSfmtWords ? i - kSfmtWords : i; }

template <SfmtPath path>
uint32_t mother_step(SfmtRecord &r) {
    return sfmt_uses_sse2(r, path) ? sfmt_mother_sse2(r) : sfmt_mother_scalar(r);
}

template <SfmtPath path>
void seed_record(SfmtRecord &r, uint32_t seed, int32_t combine);

template <SfmtPath path>
void regenerate(SfmtRecord &r) {
    if (r.masks[0] != kSfmtSeededMarker) {
        // Never seeded (the contract is to seed first): rather than zeros
        // forever, become the default stream from here on.
        seed_record<path>(r, kSfmtUnseededSeed, 0);
        return;
    }
    if (sfmt_uses_sse2(r, path))
        sfmt_regenerate_sse2(r);
    else
        sfmt_regenerate_scalar(r);
}

bool odd_parity(uint32_t x) {
    x ^= x >> 16;
    x ^= x >> 8;
    x ^= x >> 4;
    x ^= x >> 2;
    x ^= x >> 1;
    return x & 1;
}

// The parity vector guarantees the period 2^11213 - 1 only for states whose
// inner product with it is odd; flipping one bit of the parity's lowest set
// bit makes it odd without changing anything else.
void certify_period(SfmtRecord &r) {
    const uint32_t *parity = sfmt_constants.parity;
    uint32_t inner = 0;
    for (int i = 0; i < 4; ++i) inner ^= r.w[i] & parity[i];
    if (odd_parity(inner)) return;
    for (int i = 0; i < 4; ++i)
        if (parity[i]) {
            r.w[i] ^= parity[i] & (0u - parity[i]);
            return;
        }
}

template <SfmtPath path>
void complete_seeding(SfmtRecord &r) {
    for (int i = 0; i < 4; ++i) {
        r.factors[i].word = uint32_t(sfmt_constants.factors[i]);
        r.factors[i].upper = uint32_t(sfmt_constants.factors[i] >> 32);
        r.masks[i] = sfmt_constants.masks[i];
    }
    r.factors[0].upper = uint32_t(instruction_set());
    r.one = 1.0;
#if defined(__x86_64__)
    r.interval_length = 0;
#endif
    certify_period(r);
    if (r.combine) mother_step<path>(r);
    regenerate<path>(r);
    r.position = 0;
}

template <SfmtPath path>
void seed_record(SfmtRecord &r, uint32_t seed, int32_t combine) {
    r.combine = combine != 0;
    uint32_t v = seed;
    r.w[0] = v;
    for (uint32_t i = 1; i < kSfmtWords; ++i) r.w[i] = v = init_step(v, i);
    uint32_t i = kSfmtWords;
    r.newest = v = init_step(v, i++);
    for (int k = 2; k >= 0; --k) r.older[k].word = v = init_step(v, i++);
    r.carry = init_step(v, i);
    complete_seeding<path>(r);
}

template <SfmtPath path>
void seed_record_by_array(SfmtRecord &r, const uint32_t *seeds, int32_t count, int32_t combine) {
    r.combine = combine != 0;
    const uint32_t n = count < 0 ? 0 : uint32_t(count);
    uint32_t v = n;
    for (uint32_t i = 0; i < kSfmtWords; ++i) r.w[i] = v = init_step(v, i);

    uint32_t *w = r.w;
    const uint32_t steps = n > kSfmtWords - 1 ? n : kSfmtWords - 1;
    uint32_t i = 1, last = 0;
    for (uint32_t j = 0; j < steps; ++j) {
        const uint32_t mid = wrap(i + kMiddle), far = wrap(i + kMiddle + kLag), prev = wrap(i + kSfmtWords - 1);
        uint32_t x = f1(w[i] ^ w[mid] ^ w[prev]);
        w[mid] += x;
        if (j < n) x += seeds[j];
        x += i;
        w[far] += x;
        w[i] = x;
        i = wrap(i + 1);
    }
    for (uint32_t j = 0; j < kSfmtWords; ++j) {
        const uint32_t mid = wrap(i + kMiddle), far = wrap(i + kMiddle + kLag), prev = wrap(i + kSfmtWords - 1);
        uint32_t x = f2(w[i] + w[mid] + w[prev]);
        w[mid] ^= x;
        x -= i;
        w[far] ^= x;
        w[i] = last = x;
        i = wrap(i + 1);
    }
    if (r.combine) {
        uint32_t e = f2(last);
        r.newest = w[0] + e;
        for (uint32_t k = 1; k <= 3; ++k) {
            e = f2(e) + k;
            r.older[3 - k].word = w[2 * k] + e;
        }
        e = f2(e) + 4;
        r.carry = w[8] + e;
    }
    complete_seeding<path>(r);
}

}  // namespace

// One element as four words.  The 24-bit shifts of whole elements build
// each word from two neighbours; r1 and r2 (the two elements renewed last)
// are kept as eight words and move along word by word.
void sfmt_regenerate_scalar(SfmtRecord &r) {
    uint32_t *w = r.w;
    const uint32_t m0 = r.masks[0], m1 = r.masks[1], m2 = r.masks[2], m3 = r.masks[3];
    const uint32_t *c = w + 4 * (kElements - 2);
    uint32_t c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
    uint32_t d0 = c[4], d1 = c[5], d2 = c[6], d3 = c[7];
    const uint32_t *b = w + 4 * kPos1;
    for (uint32_t *a = w; a < w + kSfmtWords; a += 4) {
        const uint32_t n0 = a[0] ^ (a[0] << 24) ^ ((b[0] >> kSr1) & m0) ^ (c0 >> 24 | c1 << 8) ^ (d0 << kSl1);
        const uint32_t n1 =
            a[1] ^ (a[1] << 24 | a[0] >> 8) ^ ((b[1] >> kSr1) & m1) ^ (c1 >> 24 | c2 << 8) ^ (d1 << kSl1);
        const uint32_t n2 =
            a[2] ^ (a[2] << 24 | a[1] >> 8) ^ ((b[2] >> kSr1) & m2) ^ (c2 >> 24 | c3 << 8) ^ (d2 << kSl1);
        const uint32_t n3 = a[3] ^ (a[3] << 24 | a[2] >> 8) ^ ((b[3] >> kSr1) & m3) ^ (c3 >> 24) ^ (d3 << kSl1);
        a[0] = n0, a[1] = n1, a[2] = n2, a[3] = n3;
        c0 = d0, c1 = d1, c2 = d2, c3 = d3;
        d0 = n0, d1 = n1, d2 = n2, d3 = n3;
        b += 4;
        if (b == w + kSfmtWords) b = w;
    }
}

uint32_t sfmt_mother_scalar(SfmtRecord &r) {
    const uint32_t result = r.newest;
    uint64_t sum = uint64_t(r.factors[0].word) * r.older[0].word;
    r.older[0].word = r.older[1].word;
    sum += uint64_t(r.factors[1].word) * r.older[1].word;
    r.older[1].word = r.older[2].word;
    sum += uint64_t(r.factors[2].word) * r.older[2].word;
    r.older[2].word = result;
    sum += uint64_t(r.factors[3].word) * result + r.carry;
    r.newest = uint32_t(sum);
    r.carry = uint32_t(sum >> 32);
    return result;
}

template <SfmtPath path>
bool sfmt_seed(void *block, uint32_t size, uint32_t seed, int32_t combine) {
    if (size < kSfmtBlockBytes) return false;
    seed_record<path>(sfmt_record(block), seed, combine);
    return true;
}

template <SfmtPath path>
bool sfmt_seed_by_array(void *block, uint32_t size, const uint32_t *seeds, int32_t count, int32_t combine) {
    if (size < kSfmtBlockBytes) return false;
    seed_record_by_array<path>(sfmt_record(block), seeds, count, combine);
    return true;
}

template <SfmtPath path>
uint32_t sfmt_next(void *block) {
    SfmtRecord &r = sfmt_record(block);
    uint32_t word;
    if (r.position >= kSfmtStateBytes) {
        regenerate<path>(r);
        word = r.w[0];
        r.position = 4;
    } else {
        word = r.w[r.position / 4];
        r.position += 4;
    }
    if (r.combine) word += mother_step<path>(r);
    return word;
}

template <SfmtPath path>
double sfmt_double(void *block) {
    SfmtRecord &r = sfmt_record(block);
    // A single leftover word is skipped, so the two words are consecutive.
    if (r.position >= kSfmtStateBytes - 4) {
        regenerate<path>(r);
        r.position = 0;
    }
    const uint32_t *words = r.w + r.position / 4;
    r.position += 8;
    if (sfmt_uses_sse2(r, path)) return sfmt_double_sse2(r, words);
    uint64_t v = words[0] | uint64_t(words[1]) << 32;
    if (r.combine) {
        const uint32_t rot16 = r.carry << 16 | r.carry >> 16;
        v += (uint64_t(r.newest) << 32) + rot16;
        sfmt_mother_scalar(r);
    }
    // 52 bits under the exponent of 1.0; subtracting 1.0 is exact.  The
    // constant rather than the record's one keeps an unseeded record's
    // doubles inside [0, 1).
    return double_from_bits(kOneBits | v >> 12) - 1.0;
}

template <SfmtPath path>
int32_t sfmt_irandom(void *block, int32_t min, int32_t max) {
    return irandom<EmptyWhen::kMaxBelowMin>(sfmt_next<path>(block), min, max);
}

template <SfmtPath path>
int32_t sfmt_irandomx(void *block, int32_t min, int32_t max) {
    SfmtRecord &r = sfmt_record(block);
    return irandomx({r.interval_length, r.interval_limit}, min, max, [&] { return sfmt_next<path>(block); });
}

// Every form of the core operations, for callers outside this file.
#define KX_SFMT_FORMS(path)                                                                  \
    template bool sfmt_seed<path>(void *, uint32_t, uint32_t, int32_t);                      \
    template bool sfmt_seed_by_array<path>(void *, uint32_t, const uint32_t *, int32_t, int32_t); \
    template uint32_t sfmt_next<path>(void *);                                               \
    template double sfmt_double<path>(void *);                                               \
    template int32_t sfmt_irandom<path>(void *, int32_t, int32_t);                           \
    template int32_t sfmt_irandomx<path>(void *, int32_t, int32_t);
KX_SFMT_FORMS(SfmtPath::kByLevel)
KX_SFMT_FORMS(SfmtPath::kScalar)
KX_SFMT_FORMS(SfmtPath::kSse2)
#undef KX_SFMT_FORMS

// The run-time choice of form, for tests.
template <typename F>
auto on_path(SfmtPath path, F &&f) {
    switch (path) {
    case SfmtPath::kScalar: return f(std::integral_constant<SfmtPath, SfmtPath::kScalar>{});
    case SfmtPath::kSse2: return f(std::integral_constant<SfmtPath, SfmtPath::kSse2>{});
    default: return f(std::integral_constant<SfmtPath, SfmtPath::kByLevel>{});
    }
}

bool sfmt_seed(void *block, uint32_t size, uint32_t seed, int32_t combine, SfmtPath path) {
    return on_path(path, [&](auto p) { return sfmt_seed<p()>(block, size, seed, combine); });
}
bool sfmt_seed_by_array(void *block, uint32_t size, const uint32_t *seeds, int32_t count, int32_t combine,
                        SfmtPath path) {
    return on_path(path, [&](auto p) { return sfmt_seed_by_array<p()>(block, size, seeds, count, combine); });
}
uint32_t sfmt_next(void *block, SfmtPath path) {
    return on_path(path, [&](auto p) { return sfmt_next<p()>(block); });
}
double sfmt_double(void *block, SfmtPath path) {
    return on_path(path, [&](auto p) { return sfmt_double<p()>(block); });
}
int32_t sfmt_irandom(void *block, int32_t min, int32_t max, SfmtPath path) {
    return on_path(path, [&](auto p) { return sfmt_irandom<p()>(block, min, max); });
}
int32_t sfmt_irandomx(void *block, int32_t min, int32_t max, SfmtPath path) {
    return on_path(path, [&](auto p) { return sfmt_irandomx<p()>(block, min, max); });
}

namespace {

// The library-owned instance: 1536 bytes, aligned, all zero at load.
static_assert(sizeof(RecordBuffer<SfmtRecord>) == kSfmtBlockBytes);
constinit RecordBuffer<SfmtRecord> instance{};

}  // namespace

}  // namespace kx

extern "C" {

KORVAN_API void SFMTgenRandomInitD(uint32_t seed, int32_t combine) {
    kx::sfmt_seed(&kx::instance, sizeof kx::instance, seed, combine);
}

KORVAN_API void SFMTgenRandomInitByArrayD(const uint32_t *seeds, int32_t count, int32_t combine) {
    kx::sfmt_seed_by_array(&kx::instance, sizeof kx::instance, seeds, count, combine);
}

KORVAN_API double SFMTgenRandomD(void) { return kx::sfmt_double(&kx::instance); }

KORVAN_API int32_t SFMTgenIRandomD(int32_t min, int32_t max) { return kx::sfmt_irandom(&kx::instance, min, max); }

KORVAN_API int32_t SFMTgenIRandomXD(int32_t min, int32_t max) { return kx::sfmt_irandomx(&kx::instance, min, max); }

KORVAN_API uint32_t SFMTgenBRandomD(void) { return kx::sfmt_next(&kx::instance); }

}  // extern "C"
