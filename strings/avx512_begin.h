// Opens a kernel file's AVX-512 region, which strings/target_end.h closes:
// every function defined between the two, lambdas included, is compiled for
// AVX-512 F, DQ, BW and VL (kLevelAvx512), and kx::avx512 holds the
// page-safe read and scan over 64-byte blocks (Block64).  Included after
// the file's other headers, once, in korvan64 only: the whole kernel file
// sits inside #if defined(__x86_64__).
#ifdef KX_TARGET_REGION
#error "a target region is open already"
#endif
#define KX_TARGET_REGION avx512
#include "strings/block_load.h"
#include "strings/strings.h"

KX_TARGET_BEGIN(KX_TARGET_AVX512)
namespace kx::avx512 {
using Block = Block64;
#include "strings/block_scan.h"
}  // namespace kx::avx512
