// The call floor: functions that do nothing, in the shapes of the exports'
// calls, in a shared object of their own.  A row that calls one through a
// pointer pays what every exported per-call routine pays at least: the call,
// the return, and the argument and result moves.
#include "peer.h"

namespace {

uint32_t floor_void() { return 0; }
uint32_t floor_u32(const void *, uint32_t x) { return x; }
int32_t floor_i32(const void *, int32_t x) { return x; }
int32_t floor_double(double) { return 0; }
int32_t floor_float(float) { return 0; }

}  // namespace

KXB_PEER_EXPORT = {.name = "empty function",
                   .flags = KXB_FLAGS,
                   .floor_void = floor_void,
                   .floor_u32 = floor_u32,
                   .floor_i32 = floor_i32,
                   .floor_double = floor_double,
                   .floor_float = floor_float};
