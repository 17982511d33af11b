#if defined(__x86_64__)
#include "strings/charset.h"
#include "strings/pcmpistr.h"

#include "strings/avx512_begin.h"

namespace kx::avx512 {
namespace narrow {
using Block = Block16;
#include "strings/block_scan.h"
}  // namespace narrow
#include "strings/nibble_set.h"
#include "strings/charset_scan.h"
}  // namespace kx::avx512

namespace kx {

namespace {

template <SetScan Use>
KX_BLOCK_READS __attribute__((noinline)) size_t scan_rest_by_rows_avx512(const char *p, const char *set,
                                                                         size_t so_far) {
    return avx512::scan_by_rows<Use>(p, set, so_far);
}

// The string's first 64 bytes (80 with a set of 16 bytes or more) are
// compared as in the AVX2 variant, so that short strings pay for no tables;
// after them the nibble tables classify 64 bytes per block, which overtakes
// the comparing within a few hundred bytes (docs/bench/avx512.md).
template <SetScan Use>
__attribute__((always_inline)) inline size_t scan_set(const char *str, const char *set) {
    return avx512::scan_set_then_rows<Use, 64>(str, set, scan_rest_by_rows_avx512<Use>);
}

}  // namespace

KX_BLOCK_READS size_t strspn_avx512(const char *str, const char *set) { return scan_set<SetScan::span>(str, set); }
KX_BLOCK_READS size_t strcspn_avx512(const char *str, const char *set) {
    return scan_set<SetScan::complement>(str, set);
}
KX_BLOCK_READS size_t count_in_set_avx512(const char *str, const char *set) {
    return scan_set<SetScan::count>(str, set);
}

}  // namespace kx
#include "strings/target_end.h"
#endif
