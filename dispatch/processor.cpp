// The processor-query exports.  None is dispatched and none caches: each
// call asks the processor again.
#include "dispatch/cpu_identity.h"
#include "korvan.h"

namespace kx {

namespace {

// The one buffer ProcessorName hands out; zero until the first call.
constinit char name_buffer[kNameSize] = {};

uint64_t read_tsc() {
    uint32_t lo, hi;
    // CPUID waits for every earlier instruction to complete before RDTSC
    // reads, and the second one keeps later instructions from starting
    // before it.  The memory clobber keeps the compiler from moving loads
    // and stores of the timed code across the read.
    __asm__ volatile(
        "xorl %%eax, %%eax\n\t"
        "cpuid\n\t"
        "rdtsc\n\t"
        "movl %%eax, %0\n\t"
        "movl %%edx, %1\n\t"
        "xorl %%eax, %%eax\n\t"
        "cpuid"
        : "=&r"(lo), "=&r"(hi)
        :
        : "eax", "ebx", "ecx", "edx", "memory");
    return uint64_t(hi) << 32 | lo;
}

}  // namespace

}  // namespace kx

extern "C" {

KORVAN_API int32_t CpuType(int32_t *vendor, int32_t *family, int32_t *model) {
    return kx::cpu_type(kx::hardware_cpu(), vendor, family, model);
}

KORVAN_API const char *ProcessorName(void) { return kx::processor_name(kx::hardware_cpu(), kx::name_buffer); }

KORVAN_API void cpuid_ex(uint32_t abcd[4], uint32_t leaf, uint32_t subleaf) {
    const kx::CpuidRegs r = kx::hw_cpuid(leaf, subleaf);
    abcd[0] = r.eax;
    abcd[1] = r.ebx;
    abcd[2] = r.ecx;
    abcd[3] = r.edx;
}

KORVAN_API uint64_t ReadTSC(void) { return kx::read_tsc(); }

KORVAN_API void Kx_DebugBreak(void) {
    // The trap's return address is the next instruction, so once a debugger
    // or a SIGTRAP handler lets it go on, the function simply returns.
    __asm__ volatile("int3" ::: "memory");
}

}  // extern "C"
