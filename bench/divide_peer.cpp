// libdivide's branch-free division, called out of line through a shared
// object as korvan's is: the same work at the same price of a call.
#include <string.h>

#include <libdivide.h>

#include "peer.h"

namespace {

static_assert(sizeof(libdivide::libdivide_u32_branchfree_t) <= 16 &&
              sizeof(libdivide::libdivide_s32_branchfree_t) <= 16);

void divisor_u32(void *rec, uint32_t d) {
    const auto r = libdivide::libdivide_u32_branchfree_gen(d);
    memcpy(rec, &r, sizeof r);
}
uint32_t divide_u32(const void *rec, uint32_t x) {
    return libdivide::libdivide_u32_branchfree_do(x, static_cast<const libdivide::libdivide_u32_branchfree_t *>(rec));
}
void divisor_i32(void *rec, int32_t d) {
    const auto r = libdivide::libdivide_s32_branchfree_gen(d);
    memcpy(rec, &r, sizeof r);
}
int32_t divide_i32(const void *rec, int32_t x) {
    return libdivide::libdivide_s32_branchfree_do(x, static_cast<const libdivide::libdivide_s32_branchfree_t *>(rec));
}

}  // namespace

KXB_PEER_EXPORT = {.name = "libdivide branch-free, called in a shared object",
                   .flags = KXB_FLAGS,
                   .divisor_u32 = divisor_u32,
                   .divide_u32 = divide_u32,
                   .divisor_i32 = divisor_i32,
                   .divide_i32 = divide_i32};
