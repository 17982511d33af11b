#include "dispatch/string_slots.h"

#include "korvan.h"

namespace kx {

KX_LEVEL_SLOT(strcmp_slot, strcmp_variants);

}  // namespace kx

extern "C" {

KORVAN_API int32_t Kx_strcmp(const char *a, const char *b) { return kx::strcmp_slot(a, b); }

}  // extern "C"
