/*
 * Resolves PhysicalSeedD's slot by turning the CPUID method code into its seed variant.
 */
#include "random/seed_slot.h"

namespace kx {

namespace {

PhysicalSeedFn choose_seed_source(const Slot<PhysicalSeedFn> &) {
    return seed_variant_for(decide_seed_method(hardware_cpu()));
}

}  // namespace

KX_SLOT(seed_slot, seed_variants, choose_seed_source);

}  // namespace kx
