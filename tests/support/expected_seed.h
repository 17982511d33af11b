// The seed source this processor should get, read straight from CPUID by
// the test's own code rather than by the library's.
#pragma once
#include <cpuid.h>
#include <stdint.h>

namespace kxtest {

inline int32_t expected_seed_method() {
    unsigned a, b, c, d;
    if (!__get_cpuid_max(0, nullptr)) return 0;  // also the 32-bit ID-flag test
    __cpuid(0, a, b, c, d);
    const unsigned highest = a;
    if (highest == 0) return 0;
    if (highest >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        if (b & (1u << 18)) return 4;
    }
    __cpuid(1, a, b, c, d);
    const unsigned leaf1_edx = d;
    if (c & (1u << 30)) return 3;
    __cpuid(0xC0000000u, a, b, c, d);
    if (a > 0xC0000000u) {
        __cpuid(0xC0000001u, a, b, c, d);
        if (d & (1u << 3)) return 2;
    }
    return (leaf1_edx & (1u << 4)) ? 1 : 0;
}

// Whether got is what a call that did not fail may give on a processor
// whose source is expected: that code, or 3 from the RDSEED source when
// RDSEED ran dry within its budget and RDRAND filled the array instead.
inline bool seed_code_fits(int32_t got, int32_t expected) { return got == expected || (expected == 4 && got == 3); }

}  // namespace kxtest
