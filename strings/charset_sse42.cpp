#include "strings/block_load.h"
#include "strings/charset.h"
#include "strings/pcmpistr.h"
#include "strings/sanitizer.h"
#include "strings/strings.h"

namespace kx {

namespace {

// Equal any, bit mask.  Positive polarity marks the members of a block;
// masked negative polarity the valid non-members.  Either way the bits of
// the terminator and of every byte after it are clear.
constexpr int kMembers = 0x00;
constexpr int kNonMembers = 0x30;

// The one scan behind Kx_strspn, Kx_strcspn and strCountInSet: each 16-byte
// block of the string is compared with the set 16 members at a time, and the
// masks of the chunks are combined (OR of members, AND of non-members).  A
// set of 16, 32, ... bytes ends with a chunk holding only its terminator,
// whose mask leaves the combination as it is.  The first chunk stays in a
// register; the later ones are read again for every block, each only after
// the chunk before it held no zero byte.  The spans read the next block only
// after 16 valid bytes, the count only after a block without a terminator.
// POPCNT serves the count alone; level 10, which all three need, implies it.
template <SetScan Use>
__attribute__((target("sse4.2,popcnt"), always_inline)) inline size_t scan_long_set(const char *str,
                                                                                   const char *set,
                                                                                   __m128i first) {
    constexpr int kControl = Use == SetScan::complement ? kNonMembers : kMembers;
    size_t count = 0;
    for (size_t k = 0;; k += 16) {
        const __m128i block = load_block(str + k);
        bool any, str_ends, set_ends, bit0;
        uint32_t bits = mask_bits(str_mask<kControl>(first, block, any, str_ends, set_ends, bit0));
        for (size_t c = 16; !set_ends; c += 16) {
            const uint32_t more =
                mask_bits(str_mask<kControl>(load_block(set + c), block, any, str_ends, set_ends, bit0));
            bits = Use == SetScan::complement ? bits & more : bits | more;
        }
        if constexpr (Use == SetScan::count) {
            count += unsigned(__builtin_popcount(bits));
            if (str_ends) return count;
        } else {
            if (bits != 0xFFFF) return k + unsigned(__builtin_ctz(~bits));
        }
    }
}

// A set of up to 15 bytes, the common case, is whole in the first chunk:
// one compare per block, and the scan's exit test is on the compare's
// result (spans) or its end flag alone (count).  Whether the set is that short is the first
// compare's own answer, so nothing is looked at before the scan.
template <SetScan Use>
__attribute__((target("sse4.2,popcnt"), always_inline)) inline size_t scan_set(const char *str,
                                                                              const char *set) {
    constexpr int kControl = Use == SetScan::complement ? kNonMembers : kMembers;
    const __m128i first = load_block(set);
    bool any, str_ends, set_ends, bit0;
    const uint32_t bits0 = mask_bits(str_mask<kControl>(first, load_block(str), any, str_ends, set_ends, bit0));
    if (!set_ends) return scan_long_set<Use>(str, set, first);
    // The first block's answer is already there; the scan goes on after it
    // only when that block holds no terminator.
    const char *const rest = str + 16;
    size_t result;
    if constexpr (Use == SetScan::count) {
        result = unsigned(__builtin_popcount(bits0));
        if (str_ends) return result;
        size_t total;
        scan_blocks(rest, [&](size_t k, auto read) __attribute__((target("sse4.2,popcnt"), always_inline)) {
            bool ends;
            const __m128i members = str_mask_ends<kControl>(first, read(rest + k), ends);
            if (ends) [[unlikely]] {
                total = result + unsigned(__builtin_popcount(mask_bits(members)));
                return true;
            }
            result += unsigned(__builtin_popcount(mask_bits(members)));
            return false;
        });
        return total;
    } else {
        if (bits0 != 0xFFFF) return unsigned(__builtin_ctz(~bits0));
        if constexpr (Use == SetScan::span) {
            // The span ends at the first byte that is no valid member: the
            // lowest bit of the negated answer, which the index form gives
            // at once, with CF as its exit test (a terminator sets a bit).
            constexpr int kNotMembers = 0x10;
            scan_blocks(rest, [&](size_t k, auto read) __attribute__((target("sse4.2,popcnt"), always_inline)) {
                bool stop;
                const unsigned at = str_index_stop<kNotMembers>(first, read(rest + k), stop);
                result = 16 + k + at;
                return stop;
            });
            return result;
        }
        scan_blocks(rest, [&](size_t k, auto read) __attribute__((target("sse4.2,popcnt"), always_inline)) {
            bool any, str_ends, set_ends, bit0;
            const uint32_t bits = mask_bits(str_mask<kControl>(first, read(rest + k), any, str_ends, set_ends, bit0));
            if (bits == 0xFFFF) [[likely]]
                return false;
            result = 16 + k + unsigned(__builtin_ctz(~bits));
            return true;
        });
        return result;
    }
}

}  // namespace

KX_BLOCK_READS __attribute__((target("sse4.2,popcnt"))) size_t strspn_sse42(const char *str, const char *set) {
    return scan_set<SetScan::span>(str, set);
}
KX_BLOCK_READS __attribute__((target("sse4.2,popcnt"))) size_t strcspn_sse42(const char *str, const char *set) {
    return scan_set<SetScan::complement>(str, set);
}
KX_BLOCK_READS __attribute__((target("sse4.2,popcnt"))) size_t count_in_set_sse42(const char *str, const char *set) {
    return scan_set<SetScan::count>(str, set);
}

}  // namespace kx
