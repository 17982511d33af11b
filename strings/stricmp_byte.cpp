#include "strings/strings.h"

namespace kx {

namespace {
// The case bit set from the letter test by arithmetic (SETBE), not by a
// choice, which below the Pentium Pro would be a branch.
constexpr int32_t fold(uint8_t c) { return c | (int32_t(uint8_t(c - 'A') <= 'Z' - 'A') << 5); }
}  // namespace

// Equal bytes cost one comparison; the case test runs only on a mismatch and
// accepts only the same ASCII letter in its two cases.
int32_t stricmp_byte(const char *a, const char *b) {
    for (size_t i = 0;; ++i) {
        const uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
        if (x == y) {
            if (x == 0) return 0;
            continue;
        }
        if ((x ^ 0x20) == y && uint8_t((x | 0x20) - 'a') <= 'z' - 'a') continue;
        return fold(x) - fold(y);
    }
}

}  // namespace kx
