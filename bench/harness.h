// What every benchmark driver shares: the row naming, the clocks, the
// exports and variants referenced weakly (a function not in this build yet
// is a missing row, not a link error), and the peers' plain loops.
//
// A row is named function/impl/size/align.  Its counters say what it is:
// korvan=1 (a korvan routine), export=1 (called through the shared library,
// the row ratios are taken against), bytes (string bytes one iteration
// reads), per (calls of the routine per iteration).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include "korvan.h"
#include "strings/strings.h"

// The exports, weakly: absent from the shared library means a null address.
// InstructionSet, there from the start, is the one strong reference.
#pragma weak ReadTSC
#pragma weak Kx_strcmp
#pragma weak Kx_stricmp
#pragma weak Kx_strstr
#pragma weak Kx_strspn
#pragma weak Kx_strcspn
#pragma weak strCountInSet
#pragma weak Kx_strtolower
#pragma weak Kx_strtoupper
#pragma weak strcount_UTF8
#pragma weak setdivisori32
#pragma weak dividefixedi32
#pragma weak setdivisoru32
#pragma weak dividefixedu32
#pragma weak RoundD
#pragma weak RoundF
#pragma weak MersenneRandomInitD
#pragma weak MersenneRandomD
#pragma weak MersenneIRandomD
#pragma weak MersenneIRandomXD
#pragma weak MersenneBRandomD
#pragma weak MotherRandomInitD
#pragma weak MotherRandomD
#pragma weak MotherIRandomD
#pragma weak MotherBRandomD
#pragma weak SFMTgenRandomInitD
#pragma weak SFMTgenRandomD
#pragma weak SFMTgenIRandomD
#pragma weak SFMTgenIRandomXD
#pragma weak SFMTgenBRandomD

// The variants, from the internal copy linked beside the shared library.
namespace kx {
__attribute__((weak)) int32_t strcmp_sse42(const char *a, const char *b);
__attribute__((weak)) int32_t strcmp_byte(const char *a, const char *b);
__attribute__((weak)) int32_t stricmp(const char *a, const char *b);
__attribute__((weak)) char *strstr_sse42(const char *haystack, const char *needle);
__attribute__((weak)) char *strstr_byte(const char *haystack, const char *needle);
__attribute__((weak)) size_t strspn_sse42(const char *str, const char *set);
__attribute__((weak)) size_t strspn_byte(const char *str, const char *set);
__attribute__((weak)) size_t strcspn_sse42(const char *str, const char *set);
__attribute__((weak)) size_t strcspn_byte(const char *str, const char *set);
__attribute__((weak)) size_t count_in_set_sse42(const char *str, const char *set);
__attribute__((weak)) size_t count_in_set_byte(const char *str, const char *set);
__attribute__((weak)) void strtolower_sse42(char *str);
__attribute__((weak)) void strtolower_byte(char *str);
__attribute__((weak)) void strtoupper_sse42(char *str);
__attribute__((weak)) void strtoupper_byte(char *str);
__attribute__((weak)) size_t count_utf8_sse42(const char *str);
__attribute__((weak)) size_t count_utf8_byte(const char *str);
}  // namespace kx

namespace kxb {

// The peers that have no C library function: the loops a user would write.
// Out of line and built with the benchmark's flags (peers.cpp).
size_t count_in_set_loop(const char *str, const char *set);
void tolower_loop(char *str);
void toupper_loop(char *str);
size_t utf8_loop(const char *str);

// The PCMPISTRI/PCMPISTRM instruction alone over a string's bytes, 16 per
// step, in each function's shape (bound.cpp, 64-bit build only): the
// throughput bound of the SSE4.2 variants.  The second argument is the other
// string, or the set, pattern or range held in a register.
using BoundFn = size_t (*)(const char *str, const char *set);
size_t bound_strcmp(const char *a, const char *b);
size_t bound_strspn(const char *str, const char *set);
size_t bound_strcspn(const char *str, const char *set);
size_t bound_strstr(const char *str, const char *pattern);
size_t bound_count(const char *str, const char *set);
size_t bound_case(const char *str, const char *range);
size_t bound_utf8(const char *str, const char *range);

// One indirect jump through kxb_jump_target (bound.cpp, 64-bit build only).
extern "C" int32_t kxb_jump_thunk(const char *a, const char *b);
extern "C" __attribute__((visibility("hidden"))) int32_t (*kxb_jump_target)(const char *, const char *);

// std::mt19937 and the standard distributions, one translation unit per
// flag set (mt_peer.cpp); each runs n draws and returns a checksum.
struct MtPeer {
    const char *flags;
    uint64_t (*bits)(size_t n);
    double (*real)(size_t n);           // uniform_real_distribution<double>(0, 1)
    int64_t (*interval)(size_t n);      // uniform_int_distribution<int32_t>(0, 999)
};
extern const MtPeer mt_o2;
extern const MtPeer mt_native;

inline uint64_t now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

inline uint64_t rdtsc() {
    uint32_t lo, hi;
    __asm__ volatile("rdtsc" : "=a"(lo), "=d"(hi));
    return (uint64_t(hi) << 32) | lo;
}

// Core cycles per nanosecond, from a chain of dependent additions (one per
// cycle on every x86 core), and time-stamp ticks per nanosecond.
inline double core_ghz() {
    const uint64_t n = 200000000;
    double best = 0;
    for (int rep = 0; rep < 3; ++rep) {
        uint64_t t0 = now_ns();
        uintptr_t x = 0;
        for (uint64_t i = 0; i < n / 8; ++i)
            __asm__ volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                             "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
                             : "+r"(x));
        const double ghz = double(n) / double(now_ns() - t0);
        if (ghz > best) best = ghz;
    }
    return best;
}

inline double tsc_ghz() {
    const uint64_t t0 = now_ns(), c0 = rdtsc();
    while (now_ns() - t0 < 100000000) {
    }
    return double(rdtsc() - c0) / double(now_ns() - t0);
}

}  // namespace kxb
