/*
 * Compares two strings byte by byte, reading nothing past the deciding byte.
 */
#include "strings/strings.h"

namespace kx {

int32_t strcmp_byte(const char *a, const char *b) {
    for (size_t i = 0;; ++i) {
        const uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
        // A terminator in one string alone stops here: "a" against "ab" gives 0 - 98.
        if (x != y) return int32_t(x) - int32_t(y);
        if (x == 0) return 0;
    }
}

}  // namespace kx
