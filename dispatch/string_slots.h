// The string exports' variant lists (best first, with the level each needs)
// and their dispatch slots.
#pragma once
#include "dispatch/slot.h"
#include "strings/strings.h"

namespace kx {

// SSE4.2 variants need level 10 (which implies POPCNT); the byte-at-a-time
// variants run anywhere.
inline constexpr int32_t kSse42Level = 10;

inline constexpr Variant<StrcmpFn> strcmp_variants[] = {
    {"sse4.2", strcmp_sse42, kSse42Level},
    {"byte", strcmp_byte, 0},
};

extern Slot<StrcmpFn> strcmp_slot;

}  // namespace kx
