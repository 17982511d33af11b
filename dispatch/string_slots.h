// The string exports' variant lists (best first, with the level each needs)
// and their dispatch slots.
#pragma once
#include "dispatch/slot.h"
#include "strings/strings.h"

namespace kx {

// SSE4.2 variants need level 10 (which implies POPCNT); the byte-at-a-time
// variants run anywhere.
inline constexpr int32_t kSse42Level = 10;

// Order matters here and in the lists below: pick_by_level compares the level with every entry but
// the last, then returns the last untested. The byte routine must stay at the end, or a processor
// below level 10 could be given SSE4.2 code.
inline constexpr Variant<StrcmpFn> strcmp_variants[] = {
    {"sse4.2", strcmp_sse42, kSse42Level},
    {"byte", strcmp_byte, 0},
};
inline constexpr Variant<StrstrFn> strstr_variants[] = {
    {"sse4.2", strstr_sse42, kSse42Level},
    {"byte", strstr_byte, 0},
};
// This list and the next two share one function type, so the compiler would accept a routine put
// in the wrong list.
inline constexpr Variant<SetScanFn> strspn_variants[] = {
    {"sse4.2", strspn_sse42, kSse42Level},
    {"byte", strspn_byte, 0},
};
inline constexpr Variant<SetScanFn> strcspn_variants[] = {
    {"sse4.2", strcspn_sse42, kSse42Level},
    {"byte", strcspn_byte, 0},
};
inline constexpr Variant<SetScanFn> count_in_set_variants[] = {
    {"sse4.2", count_in_set_sse42, kSse42Level},
    {"byte", count_in_set_byte, 0},
};
inline constexpr Variant<CaseFn> strtolower_variants[] = {
    {"sse4.2", strtolower_sse42, kSse42Level},
    {"byte", strtolower_byte, 0},
};
inline constexpr Variant<CaseFn> strtoupper_variants[] = {
    {"sse4.2", strtoupper_sse42, kSse42Level},
    {"byte", strtoupper_byte, 0},
};
inline constexpr Variant<Utf8CountFn> count_utf8_variants[] = {
    {"sse4.2", count_utf8_sse42, kSse42Level},
    {"byte", count_utf8_byte, 0},
};

// Constant-initialised where they are defined, so a call made from another file's static
// initialiser already finds the resolver in place.
extern Slot<StrcmpFn> strcmp_slot;
extern Slot<StrstrFn> strstr_slot;
extern Slot<SetScanFn> strspn_slot;
extern Slot<SetScanFn> strcspn_slot;
extern Slot<SetScanFn> count_in_set_slot;
extern Slot<CaseFn> strtolower_slot;
extern Slot<CaseFn> strtoupper_slot;
extern Slot<Utf8CountFn> count_utf8_slot;

}  // namespace kx
