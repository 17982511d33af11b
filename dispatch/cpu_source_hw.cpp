// The real CpuSource: a few instructions, no decisions.
#include "dispatch/cpu_source.h"

namespace kx {

CpuidRegs hw_cpuid(uint32_t leaf, uint32_t subleaf) {
    CpuidRegs r;
    // GCC keeps EBX free around the asm even when it is the PIC register.
    __asm__ volatile("cpuid" : "=a"(r.eax), "=b"(r.ebx), "=c"(r.ecx), "=d"(r.edx) : "a"(leaf), "c"(subleaf));
    return r;
}

bool hw_has_cpuid() {
#if defined(__x86_64__)
    return true;
#else
    // CPUID exists exactly when the ID flag (EFLAGS bit 21) can be toggled.
    uint32_t before, after;
    __asm__ volatile(
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        "pushl %0\n\t"  // put the caller's flags back
        "popfl"
        : "=&r"(before), "=&r"(after)
        :
        : "cc");
    return ((before ^ after) & 0x200000) != 0;
#endif
}

namespace {

bool has_cpuid(const void *) { return hw_has_cpuid(); }

CpuidRegs cpuid(const void *, uint32_t leaf, uint32_t subleaf) { return hw_cpuid(leaf, subleaf); }

uint64_t xgetbv(const void *, uint32_t index) {
    uint32_t lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(index));
    return (uint64_t(hi) << 32) | lo;
}

bool sse_state_saved(const void *) {
#if defined(__x86_64__)
    return true;
#else
    // Flip bits of the saved XMM6 image, load it, save again and see whether
    // the flipped bits came back out of the processor.  The last FXRSTOR puts
    // every x87, MMX and SSE register back as it was.
    constexpr uint32_t kPattern = 0x5A3CC3A5u;
    constexpr unsigned kWord = 268 / 4;  // upper 32 bits of the XMM6 image
    alignas(16) uint32_t area[128];
    __asm__ volatile("fxsave %0" : "=m"(area));
    const uint32_t kept = area[kWord];
    area[kWord] = kept ^ kPattern;
    __asm__ volatile("fxrstor %0" : : "m"(area));
    area[kWord] = kept;
    __asm__ volatile("fxsave %0" : "=m"(area));
    const uint32_t held = area[kWord];
    area[kWord] = kept;
    __asm__ volatile("fxrstor %0" : : "m"(area));
    return (kept ^ held) == kPattern;
#endif
}

constexpr CpuSource kHardware{nullptr, has_cpuid, cpuid, xgetbv, sse_state_saved};

}  // namespace

const CpuSource &hardware_cpu() { return kHardware; }

}  // namespace kx
