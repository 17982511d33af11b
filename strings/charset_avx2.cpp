#include "strings/charset.h"
#include "strings/pcmpistr.h"

#include "strings/avx2_begin.h"

namespace kx::avx2 {
namespace narrow {
using Block = Block16;
#include "strings/block_scan.h"
}  // namespace narrow
#include "strings/nibble_set.h"
#include "strings/charset_scan.h"
}  // namespace kx::avx2

namespace kx {

namespace {

template <SetScan Use>
KX_BLOCK_READS __attribute__((noinline)) size_t scan_rest_by_rows_avx2(const char *p, const char *set, size_t so_far) {
    return avx2::scan_by_rows<Use>(p, set, so_far);
}

// A set of up to 15 bytes is compared with the string's first 512 bytes,
// one PCMPISTRM per 16 bytes; a longer set with its first 80.  The rest of
// the string is classified by nibble tables, 32 bytes per block, where
// building them has paid off: comparing a block costs a few times what
// classifying one does, and building the tables costs what comparing some
// tens of blocks does (the measured costs: docs/bench/tuning.md).
template <SetScan Use>
__attribute__((always_inline)) inline size_t scan_set(const char *str, const char *set) {
    return avx2::scan_set_then_rows<Use, 512 - 16>(str, set, scan_rest_by_rows_avx2<Use>);
}

}  // namespace

KX_BLOCK_READS size_t strspn_avx2(const char *str, const char *set) { return scan_set<SetScan::span>(str, set); }
KX_BLOCK_READS size_t strcspn_avx2(const char *str, const char *set) { return scan_set<SetScan::complement>(str, set); }
KX_BLOCK_READS size_t count_in_set_avx2(const char *str, const char *set) { return scan_set<SetScan::count>(str, set); }

}  // namespace kx
#include "strings/target_end.h"
