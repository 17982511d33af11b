#include "strings/block_load.h"
#include "strings/pcmpistr.h"
#include "strings/sanitizer.h"
#include "strings/strings.h"

namespace kx {

// Sixteen byte pairs per PCMPISTRI, one running index for both strings.
// Control 0x18: unsigned bytes, equal each, negated: a set bit marks a
// position where the bytes differ or exactly one string has ended.  A
// terminator in a alone sets a bit, so only b's needs testing.
KX_BLOCK_READS __attribute__((target("sse4.2"))) int32_t strcmp_sse42(const char *a, const char *b) {
    constexpr int kEqualEachNegated = 0x18;
    for (size_t k = 0;; k += 16) {
        bool any, b_ends, a_ends, bit0;
        const unsigned at =
            str_index<kEqualEachNegated>(load_block(a + k), load_block(b + k), any, b_ends, a_ends, bit0);
        if (any) {
            const size_t i = k + at;
            return int32_t(uint8_t(a[i])) - int32_t(uint8_t(b[i]));
        }
        if (b_ends) return 0;
    }
}

}  // namespace kx
