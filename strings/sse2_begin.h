// Opens a kernel file's SSE2 region, which strings/target_end.h closes:
// every function defined between the two, lambdas included, is compiled for
// SSE2 alone (kLevelSse2), and kx::sse2 holds the page-safe read and scan
// over 16-byte blocks whose page-end shift needs no PSHUFB (Block16Sse2).
// Included after the file's other headers, once.
#ifdef KX_TARGET_REGION
#error "a target region is open already"
#endif
#define KX_TARGET_REGION sse2
#include "strings/block_load.h"
#include "strings/strings.h"

KX_TARGET_BEGIN(KX_TARGET_SSE2)
namespace kx::sse2 {
using Block = Block16Sse2;
#include "strings/block_scan.h"
}  // namespace kx::sse2
