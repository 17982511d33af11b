#include "random/mother.h"

namespace kx {

void mother_reset(MotherState &r, uint32_t seed) {
    r = MotherState{};
    r.one = 1.0;
    for (int k = 0; k < 4; ++k) r.factors[k] = kMotherFactors[k];
    // Newest word first, then the older ones, then a full 32-bit carry.
    uint32_t s = seed;
    uint32_t *const order[5] = {&r.x[3], &r.x[2], &r.x[1], &r.x[0], &r.carry};
    for (uint32_t *field : order) {
        s = s * 29943829u - 1;
        *field = s;
    }
}

#if defined(__x86_64__)
// GCC's straight-line vectoriser is what this function is built without
// (random/mother.h); other compilers take it as it is.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-slp-vectorize")))
#endif
uint32_t
mother_step(MotherState &r) {
    return mother_step_body(r);
}
#endif

}  // namespace kx
