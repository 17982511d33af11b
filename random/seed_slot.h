// PhysicalSeedD's variants (best first, code 4 down to 0); its slot, declared
// with the other dispatched exports, binds by CPUID feature bits rather than
// by the level (seed_slot.cpp).
#pragma once
#include "dispatch/exports.h"
#include "random/physical_seed.h"

namespace kx {

// Level -1: chosen by processor features.  Entry i serves method code 4 - i.
inline constexpr Variant<PhysicalSeedFn> seed_variants[] = {
    {"rdseed", seed_rdseed, -1}, {"rdrand", seed_rdrand, -1}, {"via-xstore", seed_via, -1},
    {"tsc", seed_tsc, -1},       {"zero", seed_zero, -1},
};

// The variant that serves a method code.
constexpr PhysicalSeedFn seed_variant_for(int32_t method) { return seed_variants[kSeedRdseed - method].fn; }

}  // namespace kx
