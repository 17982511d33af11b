// Every dispatched export, once.  Its slot, its body (one jump through the
// slot), its row in the registry and the slot definitions of its folder all
// expand from this list; the variants each export chooses from are listed
// beside them, in the folder that holds them (strings/strings.h,
// random/seed_slot.h).
//
//   X(name, slot, choice, Fn, result, parameters, arguments)
//
// slot: kx::<slot>_slot, and kx::<slot>_variants for its variant list.
// choice: level (the first variant, best first, that the instruction-set
// level allows; the slot is defined in strings/slots.cpp) or features (a
// resolver of its own, beside its variants).
// Fn: the pointer type every routine of the slot has; exports of one shape
// share it.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "dispatch/pic_address.h"
#include "dispatch/slot.h"

#define KX_DISPATCHED_EXPORTS(X)                                                                                  \
    X(Kx_strcmp, strcmp, level, StrcmpFn, int32_t, (const char *a, const char *b), (a, b))                        \
    X(Kx_stricmp, stricmp, level, StrcmpFn, int32_t, (const char *a, const char *b), (a, b))                      \
    X(Kx_strstr, strstr, level, StrstrFn, char *, (const char *haystack, const char *needle), (haystack, needle)) \
    X(Kx_strspn, strspn, level, SetScanFn, size_t, (const char *str, const char *set), (str, set))                \
    X(Kx_strcspn, strcspn, level, SetScanFn, size_t, (const char *str, const char *set), (str, set))              \
    X(strCountInSet, count_in_set, level, SetScanFn, size_t, (const char *str, const char *set), (str, set))      \
    X(Kx_strtolower, strtolower, level, CaseFn, void, (char *str), (str))                                         \
    X(Kx_strtoupper, strtoupper, level, CaseFn, void, (char *str), (str))                                         \
    X(strcount_UTF8, count_utf8, level, Utf8CountFn, size_t, (const char *str), (str))                            \
    X(PhysicalSeedD, seed, features, PhysicalSeedFn, int32_t, (uint32_t seeds[], int32_t count), (seeds, count))

namespace kx {

// Hidden, so that an export in another object reaches its slot directly
// (jmp *slot(%rip)) rather than through the global offset table.  A DLL
// reaches its own data directly in any case, and PE has no visibility.
#if defined(_WIN32)
#define KX_SLOT_VISIBILITY
#else
#define KX_SLOT_VISIBILITY __attribute__((visibility("hidden")))
#endif
// Where the exports find their slot by a call to the next instruction
// (dispatch/pic_address.h), the slot's assembler name is kx_<slot>_slot.
#if KX_PIC_ADDRESS_BY_CALL
#define KX_SLOT_LABEL(slot) __asm__("kx_" #slot "_slot")
#else
#define KX_SLOT_LABEL(slot)
#endif
#define KX_DECLARE_SLOT(name, slot, choice, Fn, result, parameters, arguments) \
    using Fn = result(*) parameters;                                           \
    extern Slot<Fn> slot##_slot KX_SLOT_LABEL(slot) KX_SLOT_VISIBILITY;
KX_DISPATCHED_EXPORTS(KX_DECLARE_SLOT)
#undef KX_DECLARE_SLOT

}  // namespace kx
