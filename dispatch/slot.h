// Dispatch slots.  A dispatched export is one indirect jump through its slot;
// the slot starts at a resolver that picks the variant, stores it and
// continues into it with the caller's arguments, so the first call returns
// what every later call does.  Slots are constant-initialised: nothing runs
// at load.  Racing first calls store the same variant, so relaxed access is
// enough.
#pragma once
#include <atomic>
#include <type_traits>
#include <stdint.h>

#include "dispatch/level.h"

namespace kx {

// What a variant does beyond its export's contract, for the tests that must
// allow for it.
enum VariantFlag : uint32_t {
    // Reads whole blocks (16, 32 or 64 bytes) that may reach past the terminator,
    // never into a page the string does not reach.
    kReadsPastTerminator = 1u << 0,
    // A case conversion that stores back, unchanged or not, every whole block
    // before the one holding the terminator.
    kStoresWholeBlocks = 1u << 1,
    // Its blocks are 32 bytes (kWideBlocks) or 64 (kBlocks64); 16 without
    // either.
    kWideBlocks = 1u << 2,
    kBlocks64 = 1u << 3,
};

// The block width that a variant's flags give.
constexpr unsigned block_width(uint32_t flags) { return flags & kBlocks64 ? 64 : flags & kWideBlocks ? 32 : 16; }

// One way of doing an export's work.  level is the instruction-set level the
// variant needs (-1: chosen by other processor features, not by the level);
// flags are VariantFlag bits.
template <typename Fn>
struct Variant {
    const char *name;
    Fn fn;
    int32_t level;
    uint32_t flags = 0;
};

template <typename Fn>
struct Slot;

template <typename R, typename... A>
struct Slot<R (*)(A...)> {
    using Fn = R (*)(A...);
    std::atomic<Fn> target;
    const Variant<Fn> *variants;  // best first
    uint32_t count;
    Fn resolver;                 // what target holds until the first call
    Fn (*choose)(const Slot &);  // the resolver's choice, without the call

    R operator()(A... a) const { return target.load(std::memory_order_relaxed)(a...); }
    Fn bound() const { return target.load(std::memory_order_relaxed); }
};

// The first variant, best first, that the level allows.  The last one of
// every level-chosen list needs nothing.
template <typename Fn>
Fn pick_by_level(const Variant<Fn> *variants, uint32_t count, int32_t level) {
    for (uint32_t i = 0; i + 1 < count; ++i)
        if (level >= variants[i].level) return variants[i].fn;
    return variants[count - 1].fn;
}

// Resolver of a slot whose choice is a function of the slot and nothing else
// (Choose(slot) -> Fn).
template <auto &S, auto Choose, typename Fn = typename std::remove_reference_t<decltype(S)>::Fn>
struct Resolver;

template <auto &S, auto Choose, typename R, typename... A>
struct Resolver<S, Choose, R (*)(A...)> {
    static R run(A... a) {
        const auto fn = Choose(S);
        S.target.store(fn, std::memory_order_relaxed);
        return fn(a...);
    }
};

template <typename S>
typename S::Fn choose_by_level(const S &slot) {
    return pick_by_level(slot.variants, slot.count, instruction_set());
}

// Defines a slot over a variant list whose choice is Choose(slot):
//   KX_SLOT(seed_slot, seed_variants, choose_seed_source);
#define KX_SLOT(slot, list, choose)                                                                                   \
    constinit ::kx::Slot<decltype(list[0].fn)> slot {                                                                 \
        &::kx::Resolver<slot, choose>::run, list, sizeof(list) / sizeof(list[0]), &::kx::Resolver<slot, choose>::run, \
            choose                                                                                                    \
    }

// A slot chosen by the instruction-set level:
//   KX_LEVEL_SLOT(strcmp_slot, strcmp_variants);
#define KX_LEVEL_SLOT(slot, list) KX_SLOT(slot, list, ::kx::choose_by_level<::kx::Slot<decltype(list[0].fn)>>)

}  // namespace kx
