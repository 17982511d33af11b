// SSE2 alone, for every processor from kLevelSse2 on: the fold and the
// compare are byte arithmetic, and the page-end read shifts with two 64-bit
// shifts rather than with PSHUFB.
#include "strings/sse2_begin.h"

namespace kx::sse2 {
#include "strings/compare_blocks.h"
}  // namespace kx::sse2

namespace kx {

KX_BLOCK_READS KX_SPILLS_VECTORS int32_t stricmp_sse2(const char *a, const char *b) {
    return sse2::compare_folded(a, b);
}

}  // namespace kx
#include "strings/target_end.h"
