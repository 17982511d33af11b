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

// The first 32 bytes by a ymm read, which a short string is cheaper with
// (a 64-byte read at a random place nearly always spans two cache lines),
// then 64-byte blocks.
KX_BLOCK_READS size_t count_utf8_avx512(const char *str) {
    using namespace avx512;
    const __m256i first = head::load_block(str);
    const uint32_t z = head::Block::zeros(first);
    if (z != 0) return head::count_bits(head::starts(first) & head::below_lowest(z));
    return count_to_terminator(str + 32, head::count_bits(head::starts(first)), starts);
}

}  // namespace kx
#include "strings/target_end.h"
#endif
