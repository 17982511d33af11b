// The dispatched exports: each is one jump through its slot, with the
// caller's arguments as they came.
#include "dispatch/exports.h"

#include "korvan.h"

#if KX_PIC_ADDRESS_BY_CALL
#define KX_EXPORT_BODY(name, slot, choice, Fn, result, parameters, arguments) \
    KORVAN_API result name parameters {                                       \
        const kx::Slot<kx::Fn> *s;                                            \
        KX_PIC_ADDRESS("kx_" #slot "_slot", 0, s);                            \
        return (*s)arguments;                                                 \
    }
#else
#define KX_EXPORT_BODY(name, slot, choice, Fn, result, parameters, arguments) \
    KORVAN_API result name parameters { return kx::slot##_slot arguments; }
#endif

extern "C" {
KX_DISPATCHED_EXPORTS(KX_EXPORT_BODY)
}  // extern "C"
