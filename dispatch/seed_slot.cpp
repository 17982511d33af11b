#include "dispatch/seed_slot.h"

#include "korvan.h"

namespace kx {

namespace {

PhysicalSeedFn choose_seed_source(const Slot<PhysicalSeedFn> &) {
    return seed_variant_for(decide_seed_method(hardware_cpu()));
}

}  // namespace

constinit Slot<PhysicalSeedFn> seed_slot{
    &Resolver<seed_slot, choose_seed_source>::run, seed_variants,
    sizeof(seed_variants) / sizeof(seed_variants[0]), &Resolver<seed_slot, choose_seed_source>::run};

}  // namespace kx

extern "C" KORVAN_API int32_t PhysicalSeedD(uint32_t seeds[], int32_t count) {
    return kx::seed_slot(seeds, count);
}
