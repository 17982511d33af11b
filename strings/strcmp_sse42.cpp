#include "strings/pcmpistr.h"

#include "strings/sse42_begin.h"

namespace kx {

// Sixteen byte pairs per PCMPISTRI, one running index for both strings.
// Control 0x18: unsigned bytes, equal each, negated: a set bit marks a
// position where the bytes differ or exactly one string has ended.  A
// terminator in a alone sets a bit, so only b's needs testing.  The scan
// stops on either flag; the index then tells which: below 16 a set bit,
// 16 none, so both strings ended together.
KX_BLOCK_READS int32_t strcmp_sse42(const char *a, const char *b) {
    constexpr int kEqualEachNegated = 0x18;
    size_t i = 0;
    unsigned at = 16;
    sse42::scan_blocks(
        a, b, [&](size_t k, auto read) __attribute__((always_inline)) {
            bool stop;
            at = str_index_stop<kEqualEachNegated>(read(a + k), read(b + k), stop);
            i = k + at;
            return stop;
        });
    if (at == 16) return 0;
    return int32_t(uint8_t(a[i])) - int32_t(uint8_t(b[i]));
}

}  // namespace kx
#include "strings/target_end.h"
