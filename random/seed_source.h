// Which physical seed source this processor offers, decided from CPUID
// feature bits alone (never from the instruction-set level).
#pragma once
#include <stdint.h>

#include "dispatch/cpu_source.h"
#include "dispatch/level.h"

namespace kx {

// Method codes, as PhysicalSeedD returns them; a higher code is a better
// source.
enum SeedMethod : int32_t {
    kSeedNone = 0,
    kSeedTsc = 1,
    kSeedVia = 2,
    kSeedRdrand = 3,
    kSeedRdseed = 4,
};

// The best source src offers.  In Mode::k32 a processor without CPUID, or
// whose CPUID reports no leaf above 0, gets kSeedNone before any other
// query; Mode::k64 starts from leaf 0.
int32_t decide_seed_method(const CpuSource &src, Mode mode = kNativeMode);

}  // namespace kx
