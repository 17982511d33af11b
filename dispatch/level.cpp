#include "dispatch/level.h"

#include "korvan.h"

namespace kx {

namespace {

// Steps shared by both modes, from SSE3 upward; level 4 has been reached.
int32_t upper_levels(const CpuSource &src, const CpuidRegs &l1, Mode mode) {
    if (!cpuid_bit(l1.ecx, 0)) return 4;    // SSE3
    if (!cpuid_bit(l1.ecx, 9)) return 5;    // SSSE3
    if (!cpuid_bit(l1.ecx, 19)) return 6;   // SSE4.1: 7 is never returned
    if (!cpuid_bit(l1.ecx, 23)) return 8;   // POPCNT
    if (!cpuid_bit(l1.ecx, 20)) return 9;   // SSE4.2
    if (!cpuid_bit(l1.ecx, 27)) return 10;  // OSXSAVE, so XGETBV cannot fault
    const uint64_t xcr0 = src.xgetbv(src.ctx, 0);
    if ((xcr0 & 0x6) != 0x6) return 10;                              // SSE and AVX state saved
    if (!cpuid_bit(l1.ecx, 28)) return 10;                           // AVX
    if (!cpuid_bit(l1.ecx, 1) || !cpuid_bit(l1.ecx, 25)) return 11;  // PCLMULQDQ, AES
    // Reached only with AVX, PCLMULQDQ and AES, so these leaves exist.
    const CpuidRegs l7 = src.cpuid(src.ctx, 7, 0);
    if (!cpuid_bit(l7.ebx, 5)) return 12;  // AVX2
    if (!cpuid_bit(l1.ecx, 12) || !cpuid_bit(l1.ecx, 29) || !cpuid_bit(l7.ebx, 3) || !cpuid_bit(l7.ebx, 8))
        return 13;                                                         // FMA, F16C, BMI1, BMI2
    if (!cpuid_bit(src.cpuid(src.ctx, 0x80000001u, 0).ecx, 5)) return 13;  // LZCNT
    if (!cpuid_bit(l7.ebx, 16)) return 14;                                 // AVX512F
    const uint64_t zmm_state = mode == Mode::k64 ? 0xE0 : 0x60;
    if ((src.xgetbv(src.ctx, 0) & zmm_state) != zmm_state) return 14;
    if (!cpuid_bit(l7.ebx, 17) || !cpuid_bit(l7.ebx, 30) || !cpuid_bit(l7.ebx, 31)) return 15;
    return 16;
}

}  // namespace

int32_t decide_level(const CpuSource &src, Mode mode) {
    if (mode == Mode::k64) return upper_levels(src, src.cpuid(src.ctx, 1, 0), mode);

    if (!src.has_cpuid(src.ctx)) return 0;
    if (src.cpuid(src.ctx, 0, 0).eax == 0) return 0;
    const CpuidRegs l1 = src.cpuid(src.ctx, 1, 0);
    if (!cpuid_bit(l1.edx, 0) || !cpuid_bit(l1.edx, 23)) return 0;  // FPU, MMX
    if (!cpuid_bit(l1.edx, 15)) return 1;                           // CMOV
    if (!cpuid_bit(l1.edx, 24)) return 2;                           // FXSR
    if (!src.sse_state_saved(src.ctx)) return 2;
    if (!cpuid_bit(l1.edx, 25)) return 2;  // SSE
    if (!cpuid_bit(l1.edx, 26)) return 3;  // SSE2
    return upper_levels(src, l1, mode);
}

__attribute__((noinline, cold)) int32_t decide_and_store(std::atomic<int32_t> &cache, const CpuSource &src) {
    const int32_t level = decide_level(src);
    cache.store(level, std::memory_order_relaxed);
    return level;
}

namespace {
constinit std::atomic<int32_t> level_cache{-1};
}

int32_t instruction_set() { return cached_level(level_cache, hardware_cpu); }

}  // namespace kx

extern "C" KORVAN_API int32_t InstructionSet(void) { return kx::instruction_set(); }
