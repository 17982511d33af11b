#if defined(__x86_64__)
#include "strings/avx512_begin.h"

namespace kx::avx512 {
#include "strings/utf8_blocks.h"
namespace head {
using Block = Block32Evex;
#include "strings/block_scan.h"
#include "strings/utf8_blocks.h"
}  // namespace head
}  // namespace kx::avx512

namespace kx {

namespace {

KX_BLOCK_READS __attribute__((noinline)) size_t count_rest_avx512(const char *p, size_t count) {
    return avx512::count_to_terminator(p, count, avx512::starts);
}

}  // namespace

// The first 32 bytes by a ymm read, which a short string is cheaper with
// (a 64-byte read at a random place nearly always spans two cache lines),
// then 64-byte blocks, out of line: a string that ends in the first block
// then enters and leaves the variant without the frame the loop needs.
KX_BLOCK_READS size_t count_utf8_avx512(const char *str) {
    using namespace avx512;
    const __m256i first = head::load_block(str);
    const uint32_t z = head::Block::zeros(first), s = head::starts(first);
    if (z != 0) return head::count_below_lowest(s, z);
    return count_rest_avx512(str + 32, head::count_bits(s));
}

}  // namespace kx
#include "strings/target_end.h"
#endif
