/*
 * Defines the string slots and the exports that call through them. Each slot starts at its
 * resolver, which reads the cached level, stores the first variant that level allows and runs it
 * with the caller's arguments; later calls load the stored pointer. At level 10 or above that is
 * the sse4.2 routine, at level 9 the byte one.
 */
#include "dispatch/string_slots.h"

#include "korvan.h"

namespace kx {

KX_LEVEL_SLOT(strcmp_slot, strcmp_variants);
KX_LEVEL_SLOT(strstr_slot, strstr_variants);
KX_LEVEL_SLOT(strspn_slot, strspn_variants);
KX_LEVEL_SLOT(strcspn_slot, strcspn_variants);
KX_LEVEL_SLOT(count_in_set_slot, count_in_set_variants);
KX_LEVEL_SLOT(strtolower_slot, strtolower_variants);
KX_LEVEL_SLOT(strtoupper_slot, strtoupper_variants);
KX_LEVEL_SLOT(count_utf8_slot, count_utf8_variants);

}  // namespace kx

extern "C" {

KORVAN_API int32_t Kx_strcmp(const char *a, const char *b) { return kx::strcmp_slot(a, b); }
KORVAN_API char *Kx_strstr(const char *haystack, const char *needle) {
    return kx::strstr_slot(haystack, needle);
}
KORVAN_API size_t Kx_strspn(const char *str, const char *set) { return kx::strspn_slot(str, set); }
KORVAN_API size_t Kx_strcspn(const char *str, const char *set) { return kx::strcspn_slot(str, set); }
KORVAN_API size_t strCountInSet(const char *str, const char *set) { return kx::count_in_set_slot(str, set); }
KORVAN_API void Kx_strtolower(char *str) { kx::strtolower_slot(str); }
KORVAN_API void Kx_strtoupper(char *str) { kx::strtoupper_slot(str); }
KORVAN_API size_t strcount_UTF8(const char *str) { return kx::count_utf8_slot(str); }

}  // extern "C"
