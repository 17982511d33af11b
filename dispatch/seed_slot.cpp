/*
 * Picks the seed routine from processor features on the first call; later calls go straight to the
 * stored routine.
 */
#include "dispatch/seed_slot.h"

#include "korvan.h"

namespace kx {

namespace {

PhysicalSeedFn choose_seed_source(const Slot<PhysicalSeedFn> &) {
    return seed_variant_for(decide_seed_method(hardware_cpu()));
}

}  // namespace

KX_SLOT(seed_slot, seed_variants, choose_seed_source);

}  // namespace kx

extern "C" KORVAN_API int32_t PhysicalSeedD(uint32_t seeds[], int32_t count) {
    return kx::seed_slot(seeds, count);
}
