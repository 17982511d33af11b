/*
 * Expands the export list into one constant row per slot, so rows and exports cannot drift apart.
 */
#include "dispatch/registry.h"

#include "dispatch/exports.h"

namespace kx {

#define KX_VIEW(name, slot, ...) view_of<slot##_slot>(#name),
constinit const SlotView slot_views[] = {KX_DISPATCHED_EXPORTS(KX_VIEW)};
#undef KX_VIEW
constinit const uint32_t slot_view_count = sizeof(slot_views) / sizeof(slot_views[0]);

}  // namespace kx
