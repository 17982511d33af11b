// The invariant divisions against the hardware's division.  Input: any
// number of 8-byte records, a divisor and a dividend each.  Divisors outside
// the domain (0 for either, 0 or negative for the signed one) raise the
// divide-error fault by design and are skipped.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdint.h>

#include "korvan.h"

namespace {

[[noreturn]] void mismatch(const char *what, long long d, long long x, long long got, long long want) {
    std::fprintf(stderr, "%s: %lld / %lld gives %lld, want %lld\n", what, x, d, got, want);
    std::abort();
}

void check(uint32_t d, uint32_t x) {
    if (d != 0) {
        DivisorU32 u;
        std::memset(&u, 0xA5, sizeof u);
        setdivisoru32(&u, d);
        if (u.shift1 > 1 || u.shift2 > 31 || u.reserved[0] || u.reserved[1])
            mismatch("setdivisoru32 record", d, 0, u.shift1 + 256 * u.shift2, -1);
        // The dividend, its neighbours of the nearest multiple, and the ends.
        const uint32_t near = x - x % d;
        for (uint32_t y : {x, near, near - 1, near + d - 1, 0u, 0xFFFFFFFFu})
            if (dividefixedu32(&u, y) != y / d) mismatch("dividefixedu32", d, y, dividefixedu32(&u, y), y / d);
    }
    const int32_t sd = int32_t(d), sx = int32_t(x);
    if (sd > 0) {
        DivisorI32 s;
        setdivisori32(&s, sd);
        if (s.shift < 0 || s.shift > 30) mismatch("setdivisori32 record", sd, 0, s.shift, -1);
        for (int32_t y : {sx, int32_t(sx - sx % sd), INT32_MIN, INT32_MAX, -sd, sd - 1, 1 - sd})
            if (dividefixedi32(&s, y) != y / sd) mismatch("dividefixedi32", sd, y, dividefixedi32(&s, y), y / sd);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    for (size_t at = 0; at + 8 <= size; at += 8) {
        uint32_t d, x;
        std::memcpy(&d, data + at, 4);
        std::memcpy(&x, data + at + 4, 4);
        check(d, x);
        check(d >> (x & 31), x);  // small divisors, and powers of two near them
        check(1u << (d & 31), x);
    }
    return 0;
}
