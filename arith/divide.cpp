#include "arith/divide.h"

#include "arith/div64.h"

namespace kx {

namespace {

// What a C programmer gets for a division by zero: the processor's
// divide-error fault, raised by a real DIV so it cannot be optimised away,
// and ordered before every store to the record by the memory clobber.
[[gnu::cold, gnu::noinline]] void raise_divide_error() {
    uint32_t lo = 0, hi = 0;
    asm volatile("divl %[zero]" : "+a"(lo), "+d"(hi) : [zero] "r"(0u) : "cc", "memory");
}

// floor(log2((d - 1) | 1)): the number of significant bits of d - 1, less
// one, and 0 for d = 1 and d = 2.  BSR of a value that is never 0.
inline uint32_t log2_below(uint32_t d) { return 31 - __builtin_clz((d - 1) | 1); }

}  // namespace

// shift = L - 1 (0 for d = 1), where 2^L >= d > 2^(L-1).
void set_divisor(DivisorI32 *rec, int32_t d) {
    if (d <= 0) [[unlikely]]
        raise_divide_error();
    const uint32_t shift = log2_below(uint32_t(d));
    // floor(2^(32 + shift) / d) + 1; 2^shift < d keeps the quotient in 32
    // bits.  For d = 1 the dividend is 0 and the multiplier comes out as 1.
    const uint32_t high = uint32_t(d != 1) << shift;
    *rec = DivisorI32{int32_t(udiv64_32(high, 0, uint32_t(d)) + 1), int32_t(shift)};
}

// shift1 + shift2 = L, shift1 = 0 only for d = 1.
void set_divisor(DivisorU32 *rec, uint32_t d) {
    if (d == 0) [[unlikely]]
        raise_divide_error();
    const uint32_t shift1 = d != 1;
    const uint32_t shift2 = log2_below(d);
    // 2^L - d (< d), modulo 2^32 so that L = 32 needs no 64-bit shift; 0 for
    // d = 1, which makes that multiplier 1.
    const uint32_t high = ((2u << shift2) - d) & (0u - shift1);
    rec->multiplier = udiv64_32(high, 0, d) + 1;
    // shift1, shift2 and the two zero bytes as one word.
    const uint32_t shifts = shift1 | shift2 << 8;
    __builtin_memcpy(&rec->shift1, &shifts, sizeof shifts);
}

}  // namespace kx

extern "C" KORVAN_API void setdivisori32(DivisorI32 *rec, int32_t d) { kx::set_divisor(rec, d); }

extern "C" KORVAN_API int32_t dividefixedi32(const DivisorI32 *rec, int32_t x) { return kx::divide(*rec, x); }

extern "C" KORVAN_API void setdivisoru32(DivisorU32 *rec, uint32_t d) { kx::set_divisor(rec, d); }

extern "C" KORVAN_API uint32_t dividefixedu32(const DivisorU32 *rec, uint32_t x) { return kx::divide(*rec, x); }
