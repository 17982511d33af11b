#include "strings/block_load.h"
#include "strings/strings.h"

KX_TARGET_BEGIN("avx2,popcnt")
namespace kx::avx2 {
using Block = Block32;
#include "strings/block_scan.h"
#include "strings/utf8_blocks.h"
}  // namespace kx::avx2

namespace kx {

KX_BLOCK_READS size_t count_utf8_avx2(const char *str) { return avx2::count_utf8(str); }

}  // namespace kx
KX_TARGET_END
