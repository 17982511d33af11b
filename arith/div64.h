// One hardware 64-by-32-bit division, for the few places that need it (the
// divisor set-up, the interval rejection limit).  Written out because the
// 32-bit build would otherwise call the compiler's runtime for it.
#pragma once
#include <stdint.h>

namespace kx {

// (hi * 2^32 + lo) / d.  The quotient must fit 32 bits (hi < d).
// Volatile because DIV can fault: the compiler takes a plain asm for a
// pure, non-trapping expression and would hoist it out of the test that
// guards its divisor (IRandomX's max == min, in a caller's loop).
inline uint32_t udiv64_32(uint32_t hi, uint32_t lo, uint32_t d) {
    uint32_t q, r;
    __asm__ volatile("divl %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
    return q;
}

}  // namespace kx
