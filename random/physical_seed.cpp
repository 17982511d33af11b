// The real instructions behind the seed sources.
#include "random/physical_seed.h"

#include <immintrin.h>

namespace kx {

namespace {

#if defined(__x86_64__)
using RandomWord = unsigned long long;
__attribute__((target("rdseed"))) bool rdseed(RandomWord &v) { return _rdseed64_step(&v); }
__attribute__((target("rdrnd"))) bool rdrand(RandomWord &v) { return _rdrand64_step(&v); }
#else
using RandomWord = unsigned int;
__attribute__((target("rdseed"))) bool rdseed(RandomWord &v) { return _rdseed32_step(&v); }
__attribute__((target("rdrnd"))) bool rdrand(RandomWord &v) { return _rdrand32_step(&v); }
#endif

// The time-stamp counter and PAUSE: every processor with RDSEED has both.
struct Tsc {
    __attribute__((always_inline)) uint64_t now() { return __rdtsc(); }
    __attribute__((always_inline)) void pause() { _mm_pause(); }
};

// RDSEED's loop, its retries and its clock in one routine of the target.
// The fallback asks CPUID for RDRAND, which every processor with RDSEED has
// so far; a virtual machine may still show one without the other.
__attribute__((target("rdseed"))) int32_t fill_rdseed(uint32_t seeds[], int32_t count) {
    return fill_from_rdseed<RandomWord>(seeds, count, rdseed, Tsc{}, [](uint32_t s[], int32_t n) {
        return cpuid_bit(hw_cpuid(1, 0).ecx, 30) ? seed_rdrand(s, n) : kSeedNone;
    });
}

// REP XSTORE, as bytes so that the build does not depend on the assembler
// knowing VIA's mnemonics: ECX bytes to ES:EDI (RCX, RDI in 64-bit code),
// EDX the quality factor.  It advances EDI, counts ECX down to 0 and leaves
// its status in EAX.
void via_store(void *dst, uint32_t bytes) {
    uintptr_t count = bytes;
    __asm__ volatile(".byte 0xf3, 0x0f, 0xa7, 0xc0" : "+D"(dst), "+c"(count) : "d"(3) : "eax", "memory", "cc");
}

uint64_t serialised_tsc() {
    hw_cpuid(0, 0);  // waits for the instructions before it
    uint32_t lo, hi;
    __asm__ volatile("rdtsc" : "=a"(lo), "=d"(hi));
    return (uint64_t(hi) << 32) | lo;
}

}  // namespace

int32_t seed_rdseed(uint32_t seeds[], int32_t count) { return fill_rdseed(seeds, count); }

int32_t seed_rdrand(uint32_t seeds[], int32_t count) {
    return fill_from_instruction<RandomWord>(seeds, count, kSeedRdrand, rdrand);
}

int32_t seed_via(uint32_t seeds[], int32_t count) { return fill_from_via(seeds, count, via_store); }

int32_t seed_tsc(uint32_t seeds[], int32_t count) { return fill_from_tsc(seeds, count, serialised_tsc()); }

int32_t seed_zero(uint32_t seeds[], int32_t count) {
    for (int32_t i = 0; i < count; ++i) seeds[i] = 0;
    return kSeedNone;
}

}  // namespace kx
