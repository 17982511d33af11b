// Opens a kernel file's AVX2 region, which strings/target_end.h closes:
// every function defined between the two, lambdas included, is compiled for
// AVX2 (kLevelAvx2), and kx::avx2 holds the page-safe read and scan over
// 32-byte blocks (Block32).  Included after the file's other headers, once.
#ifdef KX_TARGET_REGION
#error "a target region is open already"
#endif
#define KX_TARGET_REGION avx2
#include "strings/block_load.h"
#include "strings/strings.h"

KX_TARGET_BEGIN(KX_TARGET_AVX2)
namespace kx::avx2 {
using Block = Block32;
#include "strings/block_scan.h"
}  // namespace kx::avx2
