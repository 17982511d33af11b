// The library-owned generator instances and the exports that work on them.
// Each instance is constinit and all zero, so it sits in .bss and nothing
// runs at load.
#include "korvan.h"
#include "random/mersenne.h"
#include "random/mother.h"

namespace {

constinit kx::RecordBuffer<kx::MersenneState> mersenne_instance{};
constinit kx::RecordBuffer<kx::MotherState> mother_instance{};

}  // namespace

extern "C" {

KORVAN_API void MersenneRandomInitD(uint32_t seed) {
    kx::mersenne_init(&mersenne_instance, seed, kx::seeding_level());
}
KORVAN_API void MersenneRandomInitByArrayD(const uint32_t *seeds, int32_t count) {
    kx::mersenne_init_by_array(&mersenne_instance, seeds, count, kx::seeding_level());
}
KORVAN_API double MersenneRandomD(void) { return kx::mersenne_double(&mersenne_instance); }
KORVAN_API int32_t MersenneIRandomD(int32_t min, int32_t max) {
    return kx::mersenne_irandom(&mersenne_instance, min, max);
}
KORVAN_API int32_t MersenneIRandomXD(int32_t min, int32_t max) {
    return kx::mersenne_irandomx(&mersenne_instance, min, max);
}
KORVAN_API uint32_t MersenneBRandomD(void) { return kx::mersenne_bits(&mersenne_instance); }

KORVAN_API void MotherRandomInitD(uint32_t seed) {
    kx::mother_init(&mother_instance, seed, kx::seeding_level());
}
KORVAN_API double MotherRandomD(void) { return kx::mother_double(&mother_instance); }
KORVAN_API int32_t MotherIRandomD(int32_t min, int32_t max) {
    return kx::mother_irandom(&mother_instance, min, max);
}
KORVAN_API uint32_t MotherBRandomD(void) { return kx::mother_bits(&mother_instance); }

}  // extern "C"
