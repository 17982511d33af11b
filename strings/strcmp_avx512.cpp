#if defined(__x86_64__)
#include "strings/avx512_begin.h"
#include "strings/strcmp_avx512.h"

namespace kx::avx512 {
namespace head {
using Block = Block32Evex;
#include "strings/block_scan.h"
}  // namespace head
}  // namespace kx::avx512

namespace kx {

namespace {

// The first block's width and the bytes the first two blocks cover.
constexpr unsigned kHead = avx512::head::kWidth, kFirst = kHead + avx512::kWidth;

// Where the comparison goes on after the first two blocks: the first offset
// from kFirst - 63 on at which a's blocks are aligned.
__attribute__((always_inline)) inline size_t aligned_after_first(const char *a) {
    return kFirst - ((reinterpret_cast<uintptr_t>(a) + kFirst) & (avx512::kWidth - 1));
}

// The first kFirst bytes by load_block, where either string's run into the
// next page (at random places, about one call in twenty), then the rest as
// in strcmp_avx512.  Out of the way of the others.
KX_BLOCK_READS __attribute__((noinline, cold)) int32_t strcmp_near_page_avx512(const char *a, const char *b) {
    using namespace avx512;
    const uint32_t h = stops(head::load_block(a), head::load_block(b));
    if (h != 0) return result_at<false>(a, b, head::lowest(h));
    const Mask s = stops(load_block(a + kHead), load_block(b + kHead));
    if (s != 0) return result_at<false>(a + kHead, b + kHead, lowest(s));
    return compare_from_avx512(a, b, aligned_after_first(a));
}

}  // namespace

// The first 32 bytes by a ymm read, which a short string is cheaper with
// (a 64-byte read at a random place nearly always spans two cache lines),
// and the 64 after them by a zmm read, before any loop is set up, when
// neither string's first 96 bytes run into the next page.  A string of up
// to 95 bytes returns from them.  The rest goes on where a's blocks are
// aligned, which looks at up to 63 bytes of each string a second time and
// answers them the same way.
//
// A call on a short string is a few instructions, and where they lie
// counts: the path of a string under 32 bytes (the page test, the first
// block, its stop and return) is one straight run of 64 bytes, and the
// function starts a 64-byte line, so that it is fetched as one line; the
// second block, with a return of its own, fills the next line.  The vector
// registers are ymm16-31 and zmm16-31 (this file is compiled with xmm0-15
// reserved), whose upper halves leave the processor's upper state clean
// for a caller's SSE code: no VZEROUPPER on return, and GCC no longer makes
// the second block's return jump back into the first one's.  The index of
// a stop is counted by TZCNT (BMI1, which level 16 has), whose unsigned
// result needs no sign extension before it is added to a pointer, and
// (this file's tuning) no zeroed destination: the bytes that keep the path
// in its line.
KX_BLOCK_READS __attribute__((aligned(64))) int32_t strcmp_avx512(const char *a, const char *b) {
    using namespace avx512;
    if (either_crosses(a, b, kFirst)) [[unlikely]]
        return strcmp_near_page_avx512(a, b);
    const uint32_t h = stops(head::Block::loadu(a), head::Block::loadu(b));
    if (h != 0) [[likely]]
        return result_at<false>(a, b, _tzcnt_u32(h));
    const Mask s = stops(Block::loadu(a + kHead), Block::loadu(b + kHead));
    if (s != 0) [[likely]]
        return result_at<false>(a + kHead, b + kHead, _tzcnt_u64(s));
    return compare_from_avx512(a, b, aligned_after_first(a));
}

}  // namespace kx
#include "strings/target_end.h"
#endif
