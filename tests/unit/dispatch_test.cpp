// The dispatch mechanism on a slot of the test's own, and the variant lists
// of the library's slots.
#include <gtest/gtest.h>
#include <string>

#include "dispatch/registry.h"
#include "dispatch/slot.h"
#include "korvan.h"

namespace kx {
int32_t load_entry(void *module, uint32_t reason, void *reserved);
}

namespace {

using ProbeFn = int64_t (*)(int32_t, int64_t, const char *);
int calls_best = 0, calls_plain = 0;
int64_t best(int32_t a, int64_t b, const char *c) { return ++calls_best, a * 1000 + b + c[0]; }
int64_t plain(int32_t a, int64_t b, const char *c) { return ++calls_plain, a * 1000 + b + c[0]; }

constexpr kx::Variant<ProbeFn> probe_variants[] = {{"best", best, 0}, {"plain", plain, 0}};
KX_LEVEL_SLOT(probe_slot, probe_variants);

TEST(Dispatch, ResolverStoresItsChoiceAndContinuesWithTheArguments) {
    EXPECT_EQ(probe_slot.bound(), probe_slot.resolver);
    EXPECT_EQ(probe_slot(7, int64_t(1) << 40, "A"), 7000 + (int64_t(1) << 40) + 'A');
    EXPECT_EQ(probe_slot.bound(), &best);
    EXPECT_EQ(probe_slot(1, 2, "B"), 1000 + 2 + 'B');
    EXPECT_EQ(calls_best, 2);
    EXPECT_EQ(calls_plain, 0);
}

TEST(Dispatch, PickByLevelTakesTheBestVariantTheLevelAllows) {
    using Fn = int (*)();
    static constexpr kx::Variant<Fn> list[] = {
        {"avx", [] { return 13; }, 13}, {"sse42", [] { return 10; }, 10}, {"any", [] { return 0; }, 0}};
    const struct {
        int32_t level;
        int expected;
    } cases[] = {{0, 0}, {9, 0}, {10, 10}, {12, 10}, {13, 13}, {16, 13}, {-1, 0}};
    for (const auto &c : cases) EXPECT_EQ(kx::pick_by_level(list, 3, c.level)(), c.expected) << c.level;
}

// Every level-chosen string slot: SSE4.2 from level 10 up, byte-at-a-time below
// (so level 9, POPCNT without SSE4.2, takes the byte variant).
TEST(Dispatch, StringSlotsSplitAtLevelTen) {
    for (uint32_t s = 0; s < kx::slot_view_count; ++s) {
        const kx::SlotView &v = kx::slot_views[s];
        if (v.variant_level(0) < 0) continue;  // chosen by processor features
        SCOPED_TRACE(v.export_name);
        ASSERT_EQ(v.variant_count(), 2u);
        EXPECT_STREQ(v.variant_name(0), "sse4.2");
        EXPECT_EQ(v.variant_level(0), 10);
        EXPECT_STREQ(v.variant_name(1), "byte");
        EXPECT_EQ(v.variant_level(1), 0);
    }
}

TEST(LoadEntry, ReportsSuccessForEveryReason) {
    // Process detach, process attach, thread attach, thread detach.
    for (uint32_t reason : {0u, 1u, 2u, 3u}) EXPECT_EQ(kx::load_entry(nullptr, reason, nullptr), 1);
}

}  // namespace
