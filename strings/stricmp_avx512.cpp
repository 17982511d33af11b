#if defined(__x86_64__)
#include "strings/avx512_begin.h"
#include "strings/strcmp_avx512.h"

namespace kx {

namespace {

// The stops of a block pair for the comparison with A-Z folded, as a mask:
// the bytes where a's byte is zero, or where the two differ other than in
// the case bit of a letter.  Two bytes are the same once folded where they
// are equal, or where they differ in 0x20 alone and a's byte is a letter of
// either case, that is x | 0x20 is a lower-case letter, which adding
// 0x80 - 'a' puts at the 26 lowest signed byte values; b's byte is then the
// same letter in the other case.  Four compares and tests into mask
// registers and three operations on them, where the AVX2 kernel takes ten
// vector operations, a test and a PMOVMSKB.  The three constants, rows of
// 64 equal bytes, are read from a table whose address GCC cannot see: it
// builds each splat from a general register (two instructions), and a
// load from a table it can see it turns back into that.
struct FoldRows {
    char row[3][64];
};
constexpr FoldRows fold_rows() {
    FoldRows r{};
    for (unsigned i = 0; i < 64; ++i) {
        r.row[0][i] = 0x20;
        r.row[1][i] = char(0x80 - 'a');
        r.row[2][i] = char(-128 + 26);
    }
    return r;
}
alignas(64) constexpr FoldRows kFoldRows = fold_rows();

template <typename B>
__attribute__((always_inline)) inline typename B::Mask folded_stops(typename B::Vec x, typename B::Vec y,
                                                                    const char *rows) {
    using M = typename B::Mask;
    const typename B::Vec case_bit = B::loadu(rows), d = B::bit_xor(x, y);
    const M letter = B::less_bits(B::add(B::bit_or(x, case_bit), B::loadu(rows + 64)), B::loadu(rows + 128));
    const M same = B::zeros(d) | (letter & B::equal_bits(d, case_bit));
    return M(~(same & B::has_bit(x, x)));
}

}  // namespace

// The first 32 bytes by a ymm read and the 64 after them by a zmm read, as
// strcmp_avx512 does, when neither string's first 96 bytes run into the
// next page: the call on a short string is half the instructions of the
// AVX2 variant's.  A string that goes on past them is compared on from
// byte 96 by the AVX2 variant, which answers the rest as it would the
// whole (the first 96 bytes are equal once folded, without a terminator);
// one near a page end by the AVX2 variant from its start.  The registers
// are ymm16-31 and zmm16-31 (this file is compiled with xmm0-15 reserved):
// no VZEROUPPER on the way out, and none needed before the AVX2 variant.
KX_BLOCK_READS __attribute__((aligned(64))) int32_t stricmp_avx512(const char *a, const char *b) {
    using namespace avx512;
    if (!either_crosses(a, b, 96)) [[likely]] {
        const char *rows = kFoldRows.row[0];
        __asm__("" : "+r"(rows));
        const uint32_t h = folded_stops<Block32Evex>(Block32Evex::loadu(a), Block32Evex::loadu(b), rows);
        if (h != 0) [[likely]]
            return avx512::result_at<true>(a, b, _tzcnt_u32(h));
        const uint64_t s = folded_stops<Block64>(Block64::loadu(a + 32), Block64::loadu(b + 32), rows);
        if (s != 0) [[likely]]
            return avx512::result_at<true>(a + 32, b + 32, _tzcnt_u64(s));
        return stricmp_avx2(a + 96, b + 96);
    }
    return stricmp_avx2(a, b);
}

}  // namespace kx
#include "strings/target_end.h"
#endif
