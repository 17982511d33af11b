// The Mother step for processors below SSE2.
#include "random/mother.h"

namespace kx {

uint32_t mother_step_scalar(MotherState &r) {
    const uint32_t w = r.x[3];
    // The words move down as they are read; each product is a full 32 x 32
    // -> 64-bit multiplication (one MUL in the 32-bit build).
    uint64_t t = uint64_t(r.factors[0]) * r.x[0];
    r.x[0] = r.x[1];
    t += uint64_t(r.factors[1]) * r.x[1];
    r.x[1] = r.x[2];
    t += uint64_t(r.factors[2]) * r.x[2];
    r.x[2] = r.x[3];
    t += uint64_t(r.factors[3]) * r.x[3];
    t += r.carry;
    const uint32_t x = uint32_t(t);
    r.x[3] = x;
    r.carry = uint32_t(t >> 32);
    // The double in two halves, under the record's own exponent as on the
    // SSE2 path, so an unseeded record (1.0 still zero) gives 0.0.
    uint32_t halves[2];
    __builtin_memcpy(halves, &r.one, 8);
    halves[0] |= x << 20;
    halves[1] |= x >> 12;
    __builtin_memcpy(&r.newest, halves, 8);
    return w;
}

}  // namespace kx
