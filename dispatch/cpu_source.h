// The library's whole contact with the processor's identification: CPUID,
// XGETBV, the EFLAGS test for CPUID and the FXSAVE/FXRSTOR probe.  Every
// decision (level, vendor, name, seed source) is plain code over the answers
// of a CpuSource, so tests can hand it a table of fake processors.
#pragma once
#include <stdint.h>

namespace kx {

struct CpuidRegs {
    uint32_t eax, ebx, ecx, edx;
};

// Bit n of a CPUID result word.
constexpr bool cpuid_bit(uint32_t word, unsigned n) { return (word >> n) & 1u; }

struct CpuSource {
    const void *ctx;
    // False only on a 32-bit processor whose EFLAGS ID bit cannot be toggled.
    bool (*has_cpuid)(const void *ctx);
    CpuidRegs (*cpuid)(const void *ctx, uint32_t leaf, uint32_t subleaf);
    // Executed only after CPUID leaf 1 has shown OSXSAVE.
    uint64_t (*xgetbv)(const void *ctx, uint32_t index);
    // True when the operating system saves and restores the SSE registers
    // through FXSAVE/FXRSTOR; asked only after CPUID has shown FXSR.
    bool (*sse_state_saved)(const void *ctx);
};

// The processor this code runs on.
const CpuSource &hardware_cpu();

// The raw instructions, for the exports that execute them directly.
CpuidRegs hw_cpuid(uint32_t leaf, uint32_t subleaf);
bool hw_has_cpuid();

}  // namespace kx
