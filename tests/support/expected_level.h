// The level this processor should get, read straight from CPUID by the
// test's own table rather than by the library's code.  Used on real and
// emulated processors alike (the operating system is taken to save SSE
// state, as every Linux does).
#pragma once
#include <cpuid.h>
#include <stdint.h>

namespace kxtest {

inline uint64_t read_xcr0() {
    uint32_t lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (uint64_t(hi) << 32) | lo;
}

inline int32_t expected_level() {
    unsigned r[4][4] = {};  // leaves 0, 1, 7, 0x80000001: eax ebx ecx edx
    if (!__get_cpuid_max(0, nullptr)) return 0;
    __cpuid_count(0, 0, r[0][0], r[0][1], r[0][2], r[0][3]);
    if (r[0][0] == 0) return 0;
    __cpuid_count(1, 0, r[1][0], r[1][1], r[1][2], r[1][3]);
    __cpuid_count(7, 0, r[2][0], r[2][1], r[2][2], r[2][3]);
    __cpuid_count(0x80000001, 0, r[3][0], r[3][1], r[3][2], r[3][3]);
    enum { L1 = 1, L7 = 2, EXT = 3, EBX = 1, ECX = 2, EDX = 3 };
    // Each row: a bit that a level needs (and state bits the OS must save).
    static const struct {
        int32_t level;
        int leaf, reg, bit;
        uint64_t xcr0;
    } rows[] = {
        {1, L1, EDX, 0, 0},
        {1, L1, EDX, 23, 0},
        {2, L1, EDX, 15, 0},
        {3, L1, EDX, 24, 0},
        {3, L1, EDX, 25, 0},
        {4, L1, EDX, 26, 0},
        {5, L1, ECX, 0, 0},
        {6, L1, ECX, 9, 0},
        {8, L1, ECX, 19, 0},
        {9, L1, ECX, 23, 0},
        {10, L1, ECX, 20, 0},
        {11, L1, ECX, 27, 0},
        {11, L1, ECX, 28, 6},
        {12, L1, ECX, 1, 0},
        {12, L1, ECX, 25, 0},
        {13, L7, EBX, 5, 0},
        {14, L1, ECX, 12, 0},
        {14, L1, ECX, 29, 0},
        {14, L7, EBX, 3, 0},
        {14, L7, EBX, 8, 0},
        {14, EXT, ECX, 5, 0},
#if defined(__x86_64__)
        {15, L7, EBX, 16, 0xE0},
#else
        {15, L7, EBX, 16, 0x60},
#endif
        {16, L7, EBX, 17, 0},
        {16, L7, EBX, 30, 0},
        {16, L7, EBX, 31, 0},
    };
    // A level is reached when every row up to its last one holds.
    int32_t level = 0;
    const unsigned n = sizeof rows / sizeof rows[0];
    for (unsigned i = 0; i < n; ++i) {
        const auto &row = rows[i];
        if (!((r[row.leaf][row.reg] >> row.bit) & 1)) break;
        if (row.xcr0 && (read_xcr0() & row.xcr0) != row.xcr0) break;
        if (i + 1 == n || rows[i + 1].level != row.level) level = row.level;
    }
    return level;
}

}  // namespace kxtest
