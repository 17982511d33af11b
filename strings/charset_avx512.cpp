#if defined(__x86_64__)
#include "strings/charset.h"
#include "strings/pcmpistr.h"

#include "strings/avx512_begin.h"

namespace kx::avx512 {
namespace narrow {
using Block = Block16;
#include "strings/block_scan.h"
}  // namespace narrow
#include "strings/nibble_set.h"
#include "strings/charset_scan.h"

// A set of one to four bytes, compared with every byte of a block at once:
// its bytes as one dword in each dword of a register (padded with its first
// byte), and that register rotated by 8, 16 and 24 bits, so that each byte
// of a block meets every set byte in one of four byte compares.  Each
// compare is masked by the answer of the one before, so the four give the
// bytes equal to no set byte with no mask operation between them.  (The
// rotations are the zero-masked form: GCC 12's plain one reads an undefined
// vector.)
struct FewBytes {
    Vec r0, r1, r2, r3;

    __attribute__((always_inline)) explicit FewBytes(uint32_t word) : r0(_mm512_set1_epi32(int(word))) {
        r1 = _mm512_maskz_rol_epi32(0xFFFF, r0, 8);
        r2 = _mm512_maskz_rol_epi32(0xFFFF, r0, 16);
        r3 = _mm512_maskz_rol_epi32(0xFFFF, r0, 24);
    }

    // The bytes of b among those of from that are no member (the
    // terminator is one).
    __attribute__((always_inline)) Mask outside(Vec b, Mask from) const {
        Mask m = _mm512_mask_cmpneq_epi8_mask(from, b, r0);
        m = _mm512_mask_cmpneq_epi8_mask(m, b, r1);
        m = _mm512_mask_cmpneq_epi8_mask(m, b, r2);
        return _mm512_mask_cmpneq_epi8_mask(m, b, r3);
    }

    // The bytes of b a span goes on over: the members (span) or the
    // non-members before the terminator (complement); all ones where the
    // block holds neither a stop nor the terminator.
    template <SetScan Use>
    __attribute__((always_inline)) Mask keep(Vec b) const {
        if constexpr (Use == SetScan::complement)
            return outside(b, _mm512_test_epi8_mask(b, b));
        else
            return ~outside(b, Block::kAll);
    }
};

// The set's bytes as the dword FewBytes takes, from w, its first four
// bytes as read (up to the terminator and whatever follows it), and n, its
// length, 1 to 4: the bytes from the terminator on become the first byte.
__attribute__((always_inline)) inline uint32_t few_bytes_word(uint32_t w, unsigned n) {
    const uint32_t own = ~uint32_t(0) >> (32 - 8 * n);
    return (w & own) | ((w & 255) * 0x01010101u & ~own);
}

// The first four 64-byte blocks from p against a set of one to four bytes,
// as word gives them; so_far is what the bytes before p gave (the count or
// the length).  True when they hold the answer, result; otherwise result
// is what the bytes up to p + 256 gave.
template <SetScan Use>
__attribute__((always_inline)) inline bool few_bytes_blocks(const char *p, uint32_t word, size_t so_far,
                                                            size_t &result) {
    const FewBytes set(word);
#pragma GCC unroll 4
    for (unsigned k = 0; k < 4 * kWidth; k += kWidth) {
        const Vec b = load_block(p + k);
        if constexpr (Use == SetScan::count) {
            const Mask outside = set.outside(b, Block::kAll), z = Block::zeros(b);
            if (z != 0) {
                result = so_far + count_below_lowest(~outside, z);
                return true;
            }
            so_far += kWidth - count_bits(outside);
        } else {
            const Mask stop = ~set.template keep<Use>(b);
            if (stop != 0) {
                result = so_far + k + lowest(stop);
                return true;
            }
        }
    }
    result = Use == SetScan::count ? so_far : so_far + 4 * kWidth;
    return false;
}

}  // namespace kx::avx512

namespace kx {

namespace {

template <SetScan Use>
KX_BLOCK_READS __attribute__((noinline)) size_t scan_rest_by_rows_avx512(const char *p, const char *set,
                                                                         size_t so_far) {
    return avx512::scan_by_rows<Use>(p, set, so_far);
}

// The rest of the string after the bytes compared by PCMPISTRM with a set
// of up to 15 bytes.  With a set of one to four bytes its next 256 bytes
// are compared with the set's bytes directly, by byte compares into mask
// registers, four per block: a string of a few hundred bytes then pays for
// no tables.  Further on, or with a longer set, the nibble tables classify
// 64 bytes per block: over a long string, fewer operations per block than
// the compares.  (After a set of 16 bytes or more the rest goes to the
// tables at once, scan_rest_by_rows_avx512.)
template <SetScan Use>
KX_BLOCK_READS __attribute__((noinline)) size_t scan_rest_avx512(const char *p, const char *set, size_t so_far) {
    using namespace avx512;
    const __m128i chunk = narrow::load_block(set);
    const unsigned n = narrow::lowest(narrow::Block::zeros(chunk) | 0x10000);
    if (n - 1 < 4) {
        size_t result;
        if (few_bytes_blocks<Use>(p, few_bytes_word(uint32_t(_mm_cvtsi128_si32(chunk)), n), so_far, result))
            return result;
        p += 4 * kWidth;
        so_far = result;
    }
    return scan_by_rows<Use>(p, set, so_far);
}

// The string's first 64 bytes (80 with a set of 16 bytes or more) are
// compared as in the AVX2 variant, so that short strings pay for no tables
// (nor, with PCMPISTRM, for anything built from the set); the rest is
// scan_rest_avx512's, out of line, so that a string that the comparing
// settles enters and leaves the variant without the frame the wide
// registers need.
template <SetScan Use>
__attribute__((always_inline)) inline size_t scan_set(const char *str, const char *set) {
    return avx512::scan_set_then_rows<Use, 64>(str, set, scan_rest_avx512<Use>, scan_rest_by_rows_avx512<Use>);
}

}  // namespace

KX_BLOCK_READS size_t strspn_avx512(const char *str, const char *set) { return scan_set<SetScan::span>(str, set); }
KX_BLOCK_READS size_t strcspn_avx512(const char *str, const char *set) {
    return scan_set<SetScan::complement>(str, set);
}
KX_BLOCK_READS size_t count_in_set_avx512(const char *str, const char *set) {
    return scan_set<SetScan::count>(str, set);
}

}  // namespace kx
#include "strings/target_end.h"
#endif
