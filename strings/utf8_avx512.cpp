#if defined(__x86_64__)
#include "strings/avx512_begin.h"

namespace kx::avx512 {
#include "strings/utf8_blocks.h"
}  // namespace kx::avx512

namespace kx {

KX_BLOCK_READS size_t count_utf8_avx512(const char *str) { return avx512::count_utf8(str); }

}  // namespace kx
#include "strings/target_end.h"
#endif
