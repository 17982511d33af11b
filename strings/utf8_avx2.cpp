#include "strings/avx2_begin.h"

namespace kx::avx2 {
#include "strings/utf8_blocks.h"
}  // namespace kx::avx2

namespace kx {

#if defined(__i386__)
namespace {

// The scan from p on, count characters counted before it: every block
// after the first, and the whole string when its first block would run
// into the next page.
KX_BLOCK_READS __attribute__((noinline)) size_t count_from_avx2(const char *p, size_t count) {
    return avx2::count_to_terminator(p, count, avx2::starts);
}

}  // namespace

// A string that ends in its first 32 bytes, clear of its page's end, is
// counted by a leaf that touches no stack and no constant: the registers
// the loop saves and its PIC register are then paid only where the scan
// goes on, which the variant reaches by a jump.  Its starts test is the constant-free one: a byte that continues
// a character has its top bit set and the next one clear, and v + v moves
// that next bit to the top (one mask, so that three registers hold all).
KX_BLOCK_READS size_t count_utf8_avx2(const char *str) {
    using namespace avx2;
    if ((reinterpret_cast<uintptr_t>(str) & 4095) > 4096 - kWidth) [[unlikely]]
        return count_from_avx2(str, 0);
    Vec first = Block::loadu(str);
    __asm__("" : "+v"(first));  // one read: GCC would fold it into each use
    const Mask z = Block::zeros(first), starts = ~Block::bits(Block::and_not(Block::add(first, first), first));
    if (z != 0) return count_below_lowest(starts, z);
    return count_from_avx2(str + kWidth, count_bits(starts));
}
#else
// x86-64 gives the scan neither frame nor PIC register to avoid: the scan
// stays inline there, without the jump.
KX_BLOCK_READS size_t count_utf8_avx2(const char *str) { return avx2::count_utf8(str); }
#endif

}  // namespace kx
#include "strings/target_end.h"
