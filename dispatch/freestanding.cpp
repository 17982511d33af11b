// The four functions a freestanding C++ compiler may emit calls to (for
// zeroing or copying a record).  The library links against no C library, so
// it carries its own; no caller ever sees them.  This file is built into
// the shared libraries and the static archives, not into the internal
// library the tests link.
#include <stddef.h>
#include <stdint.h>

// The version script keeps them local to the library.
#define KX_HIDDEN extern "C" __attribute__((used))

KX_HIDDEN void *memset(void *dst, int c, size_t n) {
    auto *d = static_cast<volatile uint8_t *>(dst);
    for (size_t i = 0; i < n; ++i) d[i] = uint8_t(c);
    return dst;
}

KX_HIDDEN void *memcpy(void *dst, const void *src, size_t n) {
    auto *d = static_cast<volatile uint8_t *>(dst);
    const auto *s = static_cast<const uint8_t *>(src);
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
    return dst;
}

KX_HIDDEN void *memmove(void *dst, const void *src, size_t n) {
    auto *d = static_cast<volatile uint8_t *>(dst);
    const auto *s = static_cast<const uint8_t *>(src);
    if (d < s)
        for (size_t i = 0; i < n; ++i) d[i] = s[i];
    else
        for (size_t i = n; i-- > 0;) d[i] = s[i];
    return dst;
}

KX_HIDDEN int memcmp(const void *a, const void *b, size_t n) {
    const auto *x = static_cast<const uint8_t *>(a);
    const auto *y = static_cast<const uint8_t *>(b);
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return int(x[i]) - int(y[i]);
    return 0;
}
