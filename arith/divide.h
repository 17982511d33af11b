// Division by a prepared divisor: the kernels behind dividefixedi32 and
// dividefixedu32, inline so that the exhaustive tests sweep the very same
// arithmetic at full speed.
#pragma once
#include <stdint.h>

#include "korvan.h"

namespace kx {

void set_divisor(DivisorI32 *rec, int32_t d);
void set_divisor(DivisorU32 *rec, uint32_t d);

// The magic number is m = multiplier + 2^32 (the field read as signed is
// m - 2^32), so the high word of x * multiplier, plus x, is floor(x * m /
// 2^32).  Shifted, that is x / d for x >= 0 and one less than x / d for
// x < 0, which the sign word puts right.
inline int32_t divide(const DivisorI32 &rec, int32_t x) {
    const int32_t high = int32_t((int64_t(x) * rec.multiplier) >> 32);
    const int32_t t = int32_t(uint32_t(high) + uint32_t(x));  // wraps only for d = 1
    const int32_t q = t >> rec.shift;
    return int32_t(uint32_t(q) - uint32_t(x >> 31));
}

// The magic number is m = multiplier + 2^32, 33 bits wide, and the quotient
// is (x + t) >> L with t the high word of x * multiplier; t + ((x - t) >> 1)
// is (x + t) >> 1 without leaving 32 bits.  The second record word is read
// whole: x86 shifts take their count modulo 32, so the masks cost nothing.
inline uint32_t divide(const DivisorU32 &rec, uint32_t x) {
    const uint32_t t = uint32_t((uint64_t(x) * rec.multiplier) >> 32);
    uint32_t shifts;
    __builtin_memcpy(&shifts, &rec.shift1, sizeof shifts);
    return (t + ((x - t) >> (shifts & 31))) >> ((shifts >> 8) & 31);
}

}  // namespace kx
