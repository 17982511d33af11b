// The slots of the level-chosen exports: each binds, on its first call, to
// the first variant in its list that the instruction-set level allows.
#include "strings/strings.h"

namespace kx {

#define KX_DEFINE_SLOT_level(slot) KX_LEVEL_SLOT(slot##_slot, slot##_variants);
#define KX_DEFINE_SLOT_features(slot)
#define KX_DEFINE_SLOT(name, slot, choice, ...) KX_DEFINE_SLOT_##choice(slot)
KX_DISPATCHED_EXPORTS(KX_DEFINE_SLOT)

}  // namespace kx
