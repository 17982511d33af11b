// A uniform view of every dispatch slot, for korvan-info and the tests:
// which variants an export has, what each needs, and what the slot holds.
#pragma once
#include <stdint.h>

#include "dispatch/slot.h"

namespace kx {

struct SlotView {
    const char *export_name;
    uint32_t (*variant_count)();
    const char *(*variant_name)(uint32_t i);
    int32_t (*variant_level)(uint32_t i);  // -1: chosen by other features
    // Index of the variant the slot holds, or -1 while it holds its resolver.
    int32_t (*bound_index)();
};

template <auto &S>
struct ViewOf {
    static uint32_t count() { return S.count; }
    static const char *name(uint32_t i) { return S.variants[i].name; }
    static int32_t level(uint32_t i) { return S.variants[i].level; }
    static int32_t bound() {
        const auto fn = S.bound();
        for (uint32_t i = 0; i < S.count; ++i)
            if (S.variants[i].fn == fn) return int32_t(i);
        return -1;
    }
};

template <auto &S>
constexpr SlotView view_of(const char *export_name) {
    return {export_name, ViewOf<S>::count, ViewOf<S>::name, ViewOf<S>::level, ViewOf<S>::bound};
}

extern const SlotView slot_views[];
extern const uint32_t slot_view_count;

}  // namespace kx
