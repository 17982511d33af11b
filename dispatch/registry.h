// A uniform view of every dispatch slot, for korvan-info, the tests and the
// benchmarks: which variants an export has, what each needs and does, and
// what the slot holds.  One row per entry of KX_DISPATCHED_EXPORTS, in its
// order.
#pragma once
#include <stdint.h>

#include "dispatch/slot.h"

namespace kx {

struct SlotView {
    const char *export_name;
    uint32_t (*variant_count)();
    const char *(*variant_name)(uint32_t i);
    int32_t (*variant_level)(uint32_t i);   // -1: chosen by other features
    uint32_t (*variant_flags)(uint32_t i);  // VariantFlag bits
    // The routine itself, for a caller that knows the export's type (the
    // benchmarks call every variant through its address).
    const void *(*variant_address)(uint32_t i);
    // Index of the variant the slot holds, or -1 while it holds its resolver.
    int32_t (*bound_index)();
    // Makes the resolver's choice and stores it, as a first call of the
    // export would, without calling anything.
    void (*bind)();
};

template <auto &S>
struct ViewOf {
    static uint32_t count() { return S.count; }
    static const char *name(uint32_t i) { return S.variants[i].name; }
    static int32_t level(uint32_t i) { return S.variants[i].level; }
    static uint32_t flags(uint32_t i) { return S.variants[i].flags; }
    static const void *address(uint32_t i) { return reinterpret_cast<const void *>(S.variants[i].fn); }
    static int32_t bound() {
        const auto fn = S.bound();
        for (uint32_t i = 0; i < S.count; ++i)
            if (S.variants[i].fn == fn) return int32_t(i);
        return -1;
    }
    static void bind() { S.target.store(S.choose(S), std::memory_order_relaxed); }
};

template <auto &S>
constexpr SlotView view_of(const char *export_name) {
    return {export_name,      ViewOf<S>::count,   ViewOf<S>::name,  ViewOf<S>::level,
            ViewOf<S>::flags, ViewOf<S>::address, ViewOf<S>::bound, ViewOf<S>::bind};
}

extern const SlotView slot_views[];
extern const uint32_t slot_view_count;

}  // namespace kx
