// Opens a kernel file's SSE4.2 region, which strings/target_end.h closes:
// every function defined between the two, lambdas included, is compiled for
// SSE4.2 and POPCNT (kLevelSse42), and kx::sse42 holds the page-safe read
// and scan over 16-byte blocks (Block16).  Included after the file's other
// headers, once.
#ifdef KX_TARGET_REGION
#error "a target region is open already"
#endif
#define KX_TARGET_REGION sse42
#include "strings/block_load.h"
#include "strings/strings.h"

KX_TARGET_BEGIN(KX_TARGET_SSE42)
namespace kx::sse42 {
using Block = Block16;
#include "strings/block_scan.h"
}  // namespace kx::sse42
