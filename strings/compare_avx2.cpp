#include "strings/avx2_begin.h"

namespace kx::avx2 {
#include "strings/compare_blocks.h"
}  // namespace kx::avx2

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
#include "strings/target_end.h"
