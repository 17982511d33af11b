#include "dispatch/registry.h"

#include "dispatch/seed_slot.h"
#include "dispatch/string_slots.h"

namespace kx {

constinit const SlotView slot_views[] = {
    view_of<strcmp_slot>("Kx_strcmp"),
    view_of<strstr_slot>("Kx_strstr"),
    view_of<strspn_slot>("Kx_strspn"),
    view_of<strcspn_slot>("Kx_strcspn"),
    view_of<count_in_set_slot>("strCountInSet"),
    view_of<strtolower_slot>("Kx_strtolower"),
    view_of<strtoupper_slot>("Kx_strtoupper"),
    view_of<count_utf8_slot>("strcount_UTF8"),
    view_of<seed_slot>("PhysicalSeedD"),
};
constinit const uint32_t slot_view_count = sizeof(slot_views) / sizeof(slot_views[0]);

}  // namespace kx
