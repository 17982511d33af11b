// The dispatched exports: each is one jump through its slot, with the
// caller's arguments as they came.
#include "dispatch/exports.h"

#include "korvan.h"

#define KX_EXPORT_BODY(name, slot, choice, Fn, result, parameters, arguments) \
    KORVAN_API result name parameters { return kx::slot##_slot arguments; }

extern "C" {
KX_DISPATCHED_EXPORTS(KX_EXPORT_BODY)
}  // extern "C"
