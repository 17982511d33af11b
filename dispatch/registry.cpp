#include "dispatch/registry.h"

#include "dispatch/seed_slot.h"
#include "dispatch/string_slots.h"

namespace kx {

constinit const SlotView slot_views[] = {
    view_of<strcmp_slot>("Kx_strcmp"),
    view_of<seed_slot>("PhysicalSeedD"),
};
constinit const uint32_t slot_view_count = sizeof(slot_views) / sizeof(slot_views[0]);

}  // namespace kx
