#include "korvan.h"
#include "strings/strings.h"

namespace kx {

namespace {
constexpr int32_t fold(uint8_t c) { return uint8_t(c - 'A') <= 'Z' - 'A' ? c | 0x20 : c; }
}  // namespace

// Equal bytes cost one comparison; the case test runs only on a mismatch and
// accepts only the same ASCII letter in its two cases.
int32_t stricmp(const char *a, const char *b) {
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

extern "C" KORVAN_API int32_t Kx_stricmp(const char *a, const char *b) { return kx::stricmp(a, b); }
