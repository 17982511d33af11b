// The forms of SFMT-11213 for processors below SSE2: the regeneration on
// 32-bit words and the 52-bit double from integer bits.
#include "random/sfmt.h"

namespace kx {

namespace {

constexpr uint32_t kElements = kSfmtWords / 4;
constexpr uint32_t kPos1 = 68;
constexpr uint32_t kSl1 = 14, kSr1 = 7;  // lane shifts; the element shifts are 24 bits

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

// No floating-point operation: the double is built from bits (its value
// does not depend on the caller's x87 precision control or rounding mode).
KX_KERNEL double sfmt_double_scalar(SfmtRecord &r, const unsigned char *words) {
    uint64_t v;
    __builtin_memcpy(&v, words, 8);
    if (r.combine) {
        const uint32_t rot16 = r.carry << 16 | r.carry >> 16;
        v += (uint64_t(r.newest) << 32) + rot16;
        sfmt_mother_step(r);
    }
    return unit_double_under<52>(v >> 12, r.one);
}

}  // namespace kx
