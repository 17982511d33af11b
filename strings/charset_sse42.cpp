#include "strings/charset.h"
#include "strings/pcmpistr.h"

#include "strings/sse42_begin.h"

namespace kx::sse42 {
namespace narrow = ::kx::sse42;
#include "strings/nibble_set.h"
#include "strings/charset_scan.h"
}  // namespace kx::sse42

namespace kx {

namespace {

// The scan by tables from p on, out of line as in the AVX2 variant: the
// variant itself then holds little more than the comparing, and the
// building of the tables with their loops stands apart from it.
template <SetScan Use>
KX_BLOCK_READS KX_SPILLS_VECTORS __attribute__((noinline)) size_t scan_rest_by_rows_sse42(const char *p,
                                                                                          const char *set,
                                                                                          size_t so_far) {
    return sse42::scan_by_rows<Use>(p, set, so_far);
}

// A set of up to 15 bytes is compared with each block, one compare per 16
// bytes, which measures faster than tables of 16-byte blocks.  A set of 16
// bytes or more is compared with the string's first blocks, so a short
// string needs nothing prepared; the rest of the string is classified by
// nibble tables, two or three shuffles per block whatever the set's length,
// where comparing would cost one compare per 16 set bytes.  POPCNT serves
// the count alone; level 10, which all three need, implies it.
template <SetScan Use>
__attribute__((always_inline)) inline size_t scan_set(const char *str, const char *set) {
    using namespace sse42;
    const auto long_set = [=](__m128i first) __attribute__((always_inline)) {
        size_t result;
        if (compare_blocks<Use, kComparedBlocks>(str, set, first, result)) return result;
        return scan_rest_by_rows_sse42<Use>(str + 16 * kComparedBlocks, set, result);
    };
    return scan_set_by_compare<Use, 0>(str, set, long_set, nullptr);
}

}  // namespace

KX_BLOCK_READS KX_SPILLS_VECTORS size_t strspn_sse42(const char *str, const char *set) {
    return scan_set<SetScan::span>(str, set);
}
KX_BLOCK_READS KX_SPILLS_VECTORS size_t strcspn_sse42(const char *str, const char *set) {
    return scan_set<SetScan::complement>(str, set);
}
KX_BLOCK_READS KX_SPILLS_VECTORS size_t count_in_set_sse42(const char *str, const char *set) {
    return scan_set<SetScan::count>(str, set);
}

}  // namespace kx
#include "strings/target_end.h"
