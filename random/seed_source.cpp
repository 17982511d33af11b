#include "random/seed_source.h"

namespace kx {

namespace {

constexpr uint32_t kCentaurLeaves = 0xC0000000u;

}  // namespace

int32_t decide_seed_method(const CpuSource &src, Mode mode) {
    if (mode == Mode::k32 && !src.has_cpuid(src.ctx)) return kSeedNone;
    const uint32_t highest = src.cpuid(src.ctx, 0, 0).eax;
    if (mode == Mode::k32 && highest == 0) return kSeedNone;
    if (highest >= 7 && cpuid_bit(src.cpuid(src.ctx, 7, 0).ebx, 18)) return kSeedRdseed;
    if (cpuid_bit(src.cpuid(src.ctx, 1, 0).ecx, 30)) return kSeedRdrand;
    // VIA's leaves: the generator must be both present and enabled (EDX bit
    // 3); present alone (bit 2) means the store would deliver nothing.
    if (src.cpuid(src.ctx, kCentaurLeaves, 0).eax > kCentaurLeaves &&
        cpuid_bit(src.cpuid(src.ctx, kCentaurLeaves + 1, 0).edx, 3))
        return kSeedVia;
    if (cpuid_bit(src.cpuid(src.ctx, 1, 0).edx, 4)) return kSeedTsc;
    return kSeedNone;
}

}  // namespace kx
