#include "random/seed_source.h"

#include "dispatch/cpuid_bits.h"

namespace kx {

int32_t decide_seed_method(const CpuSource &src, Mode mode) {
    if (mode == Mode::k32 && !src.has_cpuid(src.ctx)) return kSeedNone;
    const uint32_t highest = src.cpuid(src.ctx, 0, 0).eax;
    if (mode == Mode::k32 && highest == 0) return kSeedNone;
    const auto has = [&](CpuidBit b) { return has_bit(src.cpuid(src.ctx, b.leaf, b.subleaf), b); };
    if (highest >= cpuid::kRdseed.leaf && has(cpuid::kRdseed)) return kSeedRdseed;
    if (has(cpuid::kRdrand)) return kSeedRdrand;
    // VIA's leaves: the generator must be both present and enabled; present
    // alone means the store would deliver nothing.
    if (src.cpuid(src.ctx, cpuid::kCentaurLeaves, 0).eax >= cpuid::kViaRngEnabled.leaf && has(cpuid::kViaRngEnabled))
        return kSeedVia;
    if (has(cpuid::kTsc)) return kSeedTsc;
    return kSeedNone;
}

}  // namespace kx
