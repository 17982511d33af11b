#include "strings/avx2_begin.h"

namespace kx::avx2 {
#include "strings/utf8_blocks.h"
}  // namespace kx::avx2

namespace kx {

KX_BLOCK_READS size_t count_utf8_avx2(const char *str) { return avx2::count_utf8(str); }

}  // namespace kx
#include "strings/target_end.h"
