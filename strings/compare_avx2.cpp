#include "strings/avx2_begin.h"

namespace kx::avx2 {
#include "strings/compare_blocks.h"
}  // namespace kx::avx2

#if defined(__i386__)
// korvan32: the first blocks as a leaf without a frame.  The kernels keep
// vectors and pointers enough that GCC gives them a frame, a realigned one
// with the PIC register, which a string that stops in its first blocks
// then pays for in every call; here they run out of line behind that leaf.
// (x86-64 code has registers enough to run the kernels without a frame,
// and the split measured slower there.)
namespace kx::avx2 {
// The bytes of each string the first blocks cover, before any loop.
inline constexpr unsigned kLead = 4 * kWidth;

// Whether the first kLead bytes at p run into the next page.
__attribute__((always_inline)) inline bool lead_crosses(const char *p) { return next_page_bit(p, kLead) != 0; }

// Where the comparison goes on after the first blocks: the first offset
// from kLead - kWidth + 1 on at which a's blocks are aligned.  Up to
// kWidth - 1 bytes of each string are compared twice, the same way.
__attribute__((always_inline)) inline size_t after_lead(const char *a) {
    return kLead - (reinterpret_cast<uintptr_t>(a) & (kWidth - 1));
}

// The first kLead bytes block by block: stops(k) is the mask of stops of
// the block pair at offset k, at(k, m) the result at the first of them, and
// each block that stops returns from its own place.  A stop is laid out as
// the straight path in the first block (a short string) and going on in
// every later one, as in the scan.
template <typename Stops, typename At>
__attribute__((always_inline)) inline bool lead_blocks(Stops stops, At at, int32_t &result) {
    if (const Mask m = stops(0); m != 0) [[likely]] {
        result = at(0, m);
        return true;
    }
    if (const Mask m = stops(kWidth); m != 0) [[unlikely]] {
        result = at(kWidth, m);
        return true;
    }
    if (const Mask m = stops(2 * kWidth); m != 0) [[unlikely]] {
        result = at(2 * kWidth, m);
        return true;
    }
    if (const Mask m = stops(3 * kWidth); m != 0) [[unlikely]] {
        result = at(3 * kWidth, m);
        return true;
    }
    return false;
}

// The folded difference of the bytes at a and b by arithmetic rather than
// by kLower, whose address takes the PIC register.  Both bytes are folded
// at once, one in each 16-bit half of a word: bit 8 of c + 0xBF is
// c >= 'A', that of c + 0xA5 c > 'Z', so the two differ at exactly the
// upper-case letters, whose case bit (bit 5) their XOR sets, moved down
// by 3.  Three registers, where a
// fold of each byte by its own took GCC a fourth, which costs a push.
__attribute__((always_inline)) inline int32_t folded_difference(const char *a, const char *b) {
    const uint32_t both = uint32_t(uint8_t(*a)) | uint32_t(uint8_t(*b)) << 16;
    const uint32_t folded = both | (((both + 0x00BF00BF) ^ (both + 0x00A500A5)) & 0x01000100) >> 3;
    return int32_t(folded & 0xFFFF) - int32_t(folded >> 16);
}

}  // namespace kx::avx2

namespace kx {

namespace {

// The first blocks' path passes its arguments on in EAX and EDX: through
// the stack, the kernel would read back the words the jump had just stored
// there.
#define KX_IN_REGISTERS __attribute__((regparm(2)))

// The comparisons after the first blocks, realigning their own frame and
// starting at the kernel's loop (a round of four blocks at a time), and
// those of strings whose first blocks run into the next page (at random
// places about one call in sixteen), each its own copy of the kernel.  The
// first blocks' path reaches them by a direct jump with its arguments as
// they came.
//
// strcmp's kernel starts on a cache line, so that where its loop falls in
// the lines (and the decoded-instruction cache) does not change with the
// code linked before it: the loop of four blocks then spans two lines, where
// a start 16 bytes further put it over three and measured slower.  The
// case-folding kernel measured slower aligned so (docs/bench/tuning.md).
KX_BLOCK_READS KX_SPILLS_VECTORS KX_IN_REGISTERS __attribute__((noinline, aligned(64))) int32_t strcmp_rest_avx2(
    const char *a, const char *b) {
    const size_t k = avx2::after_lead(a);
    return avx2::compare_blocks<false>(a + k, b + k);
}
KX_BLOCK_READS KX_SPILLS_VECTORS KX_IN_REGISTERS __attribute__((noinline)) int32_t stricmp_rest_avx2(const char *a,
                                                                                                     const char *b) {
    const size_t k = avx2::after_lead(a);
    return avx2::compare_folded<false>(a + k, b + k);
}
KX_BLOCK_READS KX_SPILLS_VECTORS KX_IN_REGISTERS __attribute__((noinline)) int32_t strcmp_near_page_avx2(
    const char *a, const char *b) {
    return avx2::compare_blocks(a, b);
}
KX_BLOCK_READS KX_SPILLS_VECTORS KX_IN_REGISTERS __attribute__((noinline)) int32_t stricmp_near_page_avx2(
    const char *a, const char *b) {
    return avx2::compare_folded(a, b);
}

#undef KX_IN_REGISTERS

}  // namespace

// The first 128 bytes by four read pairs, a leaf without a frame, then the
// rest from where a's blocks are aligned: the bytes before that are equal
// and hold no terminator, so the rest answers as the whole would.  Where
// either string's first 128 bytes run into the next page the whole
// comparison goes out of line, which reads near a page end safely.  One
// test and branch for each string: as one test of both GCC needs a fourth
// register, which costs a push and a pop.
KX_BLOCK_READS __attribute__((aligned(64))) int32_t strcmp_avx2(const char *a, const char *b) {
    using namespace avx2;
    if (lead_crosses(a)) [[unlikely]]
        return strcmp_near_page_avx2(a, b);
    __asm__("");
    if (lead_crosses(b)) [[unlikely]]
        return strcmp_near_page_avx2(a, b);
    const Vec zero = Block::splat(0);
    const auto stops = [=](unsigned k) __attribute__((always_inline)) {
        Vec x = Block::loadu(a + k);
        // One read of a's block, as in the kernel.
        __asm__("" : "+x"(x));
        return Block::bits(Block::equal(Block::min(x, Block::equal(x, Block::loadu(b + k))), zero));
    };
    const auto at = [=](unsigned k, Mask m) __attribute__((always_inline)) {
        return result_at<false>(a + k, b + k, lowest(m));
    };
    int32_t result;
    if (lead_blocks(stops, at, result)) return result;
    return strcmp_rest_avx2(a, b);
}

// The same for the comparison with A-Z folded.
KX_BLOCK_READS int32_t stricmp_avx2(const char *a, const char *b) {
    using namespace avx2;
    if (lead_crosses(a)) [[unlikely]]
        return stricmp_near_page_avx2(a, b);
    __asm__("");
    if (lead_crosses(b)) [[unlikely]]
        return stricmp_near_page_avx2(a, b);
    // The three bytes in one general register, which GCC cannot see the
    // value of (it would load each row from its constant pool, whose
    // address takes the PIC register), each broadcast from there.
    uint32_t bytes = 0x20 | (0x80 - 'a') << 8 | uint8_t(-128 + 26) << 16;
    __asm__("" : "+r"(bytes));
    const __m128i packed = _mm_cvtsi32_si128(int(bytes));
    const Vec case_bit = _mm256_broadcastb_epi8(packed), to_low = _mm256_broadcastb_epi8(_mm_srli_epi32(packed, 8)),
              below = _mm256_broadcastb_epi8(_mm_srli_epi32(packed, 16));
    const Vec zero = Block::splat(0);
    const auto stops = [=](unsigned k) __attribute__((always_inline)) {
        Vec x = Block::loadu(a + k);
        __asm__("" : "+x"(x));
        const Vec y = Block::loadu(b + k);
        const Vec letter = Block::bit_and(Block::less(Block::add(Block::bit_or(x, case_bit), to_low), below), case_bit);
        const Vec differ = Block::bit_or(Block::bit_xor(x, y), Block::equal(x, zero));
        return ~Block::bits(Block::equal(Block::and_not(letter, differ), zero));
    };
    const auto at = [=](unsigned k, Mask m) __attribute__((always_inline)) {
        const unsigned i = lowest(m);
        return folded_difference(a + k + i, b + k + i);
    };
    int32_t result;
    if (lead_blocks(stops, at, result)) return result;
    return stricmp_rest_avx2(a, b);
}

}  // namespace kx

#else
namespace kx {

// strcmp's kernel starts on a cache line, so that where its loop falls in
// the lines (and the decoded-instruction cache) does not change with the
// code linked before it: the loop of four blocks then spans two lines, where
// a start 16 bytes further put it over three and measured slower.  The
// case-folding kernel, which follows it, measured slower aligned so
// (docs/bench/tuning.md).
#define KX_LINE_ALIGNED __attribute__((aligned(64)))
KX_BLOCK_READS KX_LINE_ALIGNED int32_t strcmp_avx2(const char *a, const char *b) { return avx2::compare_blocks(a, b); }
KX_BLOCK_READS int32_t stricmp_avx2(const char *a, const char *b) { return avx2::compare_folded(a, b); }
#undef KX_LINE_ALIGNED

}  // namespace kx
#endif
#include "strings/target_end.h"
