// The slots of the level-chosen exports: each binds, on its first call, to
// the first variant in its list that the instruction-set level allows, or
// under valgrind to the last, the byte-at-a-time variant.
#include "dispatch/valgrind.h"
#include "strings/strings.h"

namespace kx {

namespace {

// The block variants' reads past a terminator stay in the string's page,
// sound for the processor; memcheck cannot tell them from a caller's fault,
// and follows some of the vector instructions only as a whole, so it would
// take results of a correct program as undefined and, told to ignore the
// routines, a caller's unterminated or unset string too.  The byte variants
// read each string up to its terminator and no further, as the C library's
// functions do, so memcheck reports exactly the caller's faults.
template <typename S>
typename S::Fn choose_string_variant(const S &slot) {
    return running_on_valgrind() ? slot.variants[slot.count - 1].fn : choose_by_level(slot);
}

}  // namespace

#define KX_DEFINE_SLOT_level(slot) \
    KX_SLOT(slot##_slot, slot##_variants, choose_string_variant<Slot<decltype(slot##_variants[0].fn)>>);
#define KX_DEFINE_SLOT_features(slot)
#define KX_DEFINE_SLOT(name, slot, choice, ...) KX_DEFINE_SLOT_##choice(slot)
KX_DISPATCHED_EXPORTS(KX_DEFINE_SLOT)

}  // namespace kx
