// The Mersenne Twister's SSE2 path: four words per step when tempering and
// when regenerating, and eight per step in the regeneration of a processor
// with AVX2, the two forms listed in random/mersenne.h.
#include <immintrin.h>

#include "random/mersenne.h"

namespace kx {

namespace {

KX_SSE2 inline __m128i load(const uint32_t *p) { return _mm_load_si128(reinterpret_cast<const __m128i *>(p)); }
KX_SSE2 inline void store(void *p, __m128i v) { _mm_store_si128(static_cast<__m128i *>(p), v); }

struct TwistConstants {
    __m128i upper, lower, matrix;
};

// New mt[i..i+3] from the words at mt + i: the old mt[i..i+3], the old
// mt[i+1..i+4] (the last word of the last group is the new mt[0], which the
// trailing mirror holds by then), and the far words mt[i+397..i+400] (mod
// 624).  The words after mt[i] come from an unaligned load rather than from
// shifting two aligned groups together: one load for three shifts and an OR.
// No load here overlaps a store still in flight: the stores so far end at
// mt[i-1], and the far words of the second range were stored 227 words ago.
// The low bit that picks the matrix term is that of mt[i+1] (the lower mask
// keeps it), so it is ready before the mix of the two words is.
KX_SSE2 inline void twist(uint32_t *mt, uint32_t i, const uint32_t *far, const TwistConstants &k) {
    const __m128i cur = load(mt + i);
    const __m128i following = _mm_loadu_si128(reinterpret_cast<const __m128i *>(mt + i + 1));
    const __m128i far_words = _mm_loadu_si128(reinterpret_cast<const __m128i *>(far));
    const __m128i odd = _mm_srai_epi32(_mm_slli_epi32(following, 31), 31);
    const __m128i y = _mm_or_si128(_mm_and_si128(cur, k.upper), _mm_and_si128(following, k.lower));
    const __m128i mixed = _mm_xor_si128(_mm_srli_epi32(y, 1), far_words);
    store(mt + i, _mm_xor_si128(mixed, _mm_and_si128(odd, k.matrix)));
}

// The regeneration's two forms, in the order of their groups: the far
// position runs from 397 up to 620 (the last group before 224), then once
// from -3, where the leading mirror stands in for the old mt[621..623]
// below mt[0], and the trailing mirror for the new mt[0] after mt[623].
// The leading mirror is stored first, so the load of the first wrapped
// group does not wait on that store (a load spanning a store in flight and
// other bytes is not forwarded); the trailing mirror is read only by the
// last group.
constexpr uint32_t kWrap = kMtWords - kMtMiddle;  // 227: first position whose far word wraps
constexpr uint32_t kFirstWrapped = 224;           // a multiple of 4 and of 8
static_assert(kFirstWrapped % 8 == 0 && kFirstWrapped <= kWrap && kFirstWrapped + 8 > kWrap);

}  // namespace

// 156 aligned groups of four.
KX_SSE2 void mersenne_regenerate_sse2(MersenneState &r) {
    const TwistConstants k{_mm_set1_epi32(int(r.upper_mask)), _mm_set1_epi32(int(r.lower_mask)),
                           _mm_set1_epi32(int(r.matrix))};
    uint32_t *mt = r.mt();
    store(r.leading_mirror(), load(mt + kMtWords - 4));
    uint32_t i = 0;
    for (; i < kFirstWrapped; i += 4) twist(mt, i, mt + i + kMtMiddle, k);
    store(r.trailing_mirror(), load(mt));
    for (; i < kMtWords; i += 4) twist(mt, i, mt + i - kWrap, k);
}

namespace {

// twist() eight words wide, every load and the store unaligned (mt is
// 16-byte aligned only).
KX_AVX2 inline void twist_avx2(uint32_t *mt, uint32_t i, const uint32_t *far, __m256i upper, __m256i lower,
                               __m256i matrix) {
    const __m256i cur = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mt + i));
    const __m256i following = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mt + i + 1));
    const __m256i far_words = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(far));
    const __m256i odd = _mm256_srai_epi32(_mm256_slli_epi32(following, 31), 31);
    const __m256i y = _mm256_or_si256(_mm256_and_si256(cur, upper), _mm256_and_si256(following, lower));
    const __m256i mixed = _mm256_xor_si256(_mm256_srli_epi32(y, 1), far_words);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(mt + i), _mm256_xor_si256(mixed, _mm256_and_si256(odd, matrix)));
}

}  // namespace

// 78 groups of eight, the same mirrors and ranges: no far load reaches past
// the trailing mirror, since the wrap falls inside no group (224 + 397 is
// 621, and the first wrapped group reads mt[-3..4]).
KX_AVX2 void mersenne_regenerate_avx2(MersenneState &r) {
    const __m256i upper = _mm256_set1_epi32(int(r.upper_mask));
    const __m256i lower = _mm256_set1_epi32(int(r.lower_mask));
    const __m256i matrix = _mm256_set1_epi32(int(r.matrix));
    uint32_t *mt = r.mt();
    store(r.leading_mirror(), load(mt + kMtWords - 4));
    uint32_t i = 0;
    for (; i < kFirstWrapped; i += 8) twist_avx2(mt, i, mt + i + kMtMiddle, upper, lower, matrix);
    store(r.trailing_mirror(), load(mt));
    for (; i < kMtWords; i += 8) twist_avx2(mt, i, mt + i - kWrap, upper, lower, matrix);
}

KX_LEVEL_SLOT(mersenne_regenerate_slot, mersenne_regenerate_variants);

namespace {

// Out of line, so the GOT address that the slot's load needs in korvan32 is
// computed here, once per 624 words, and not in every refill; the refill's
// last call, so the refill saves no registers.
__attribute__((noinline)) uint32_t regenerate(MersenneState &r, uint32_t w) {
    mersenne_regenerate_slot(r);
    r.state_index = 0;
    return w;
}

}  // namespace

// Tempers the next four state words with the record's masks and lays out
// their doubles under the record's 1.0 (lower 20 mantissa bits zero).  The
// state index is a multiple of 4 up to 624 (624 right after seeding from a
// number: the four words are then the cleared trailing mirror); one torn by
// an unserialised seeding is rounded into that range, so the aligned load
// stays aligned and inside the record.
KX_KERNEL KX_SSE2 uint32_t mersenne_refill_sse2(MersenneState &r, uint32_t w) {
    uint32_t s = r.state_index;
    s = (s < kMtWords ? s : kMtWords) & ~3u;
    __m128i y = load(r.mt() + s);
    y = _mm_xor_si128(y, _mm_srli_epi32(y, 11));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 7), load(r.temper_b)));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 15), load(r.temper_c)));
    y = _mm_xor_si128(y, _mm_srli_epi32(y, 18));
    store(r.out, y);

    const __m128i one = _mm_load_si128(reinterpret_cast<const __m128i *>(r.one));
    const __m128i zero = _mm_setzero_si128();
    store(&r.dbl[0], _mm_or_si128(_mm_slli_epi64(_mm_unpacklo_epi32(y, zero), 20), one));
    store(&r.dbl[2], _mm_or_si128(_mm_slli_epi64(_mm_unpackhi_epi32(y, zero), 20), one));

    r.buffer_index = 0;
    r.state_index = s + 4;
    if (s + 4 >= kMtWords) return regenerate(r, w);
    return w;
}

}  // namespace kx
