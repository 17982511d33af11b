// The floating-point control registers, read and written by the tests that
// change the caller's rounding mode or x87 precision.
#pragma once
#include <stdint.h>

#include "korvan.h"

namespace kxtest {

// In korvan32 doubles may go through the x87 unit.
constexpr bool kX87Build = sizeof(void *) == 4;

inline uint16_t x87_control() {
    uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
inline void set_x87_control(uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }

// korvan32's tests also run on processors without SSE, which have no MXCSR.
inline bool has_mxcsr() { return !kX87Build || InstructionSet() >= 3; }
inline uint32_t mxcsr() {
    uint32_t v;
    asm volatile("stmxcsr %0" : "=m"(v));
    return v;
}
inline void set_mxcsr(uint32_t v) { asm volatile("ldmxcsr %0" : : "m"(v) : "memory"); }

}  // namespace kxtest
