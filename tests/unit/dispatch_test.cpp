// The dispatch mechanism on a slot of the test's own, and the variant lists
// of the library's slots.
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include "dispatch/registry.h"
#include "dispatch/slot.h"
#include "dispatch/valgrind.h"
#include "korvan.h"
#include "random/mersenne.h"
#include "strings/strings.h"
#include "support/emulation.h"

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

// korvan-info binds through the registry: the resolver's choice, stored, and
// no variant called.
KX_LEVEL_SLOT(bound_by_view_slot, probe_variants);

TEST(Dispatch, RegistryBindStoresTheChoiceWithoutACall) {
    const kx::SlotView view = kx::view_of<bound_by_view_slot>("probe");
    const int before_best = calls_best, before_plain = calls_plain;
    EXPECT_EQ(view.bound_index(), -1);
    EXPECT_EQ(view.variant_address(0), reinterpret_cast<const void *>(&best));
    EXPECT_EQ(view.variant_address(1), reinterpret_cast<const void *>(&plain));
    view.bind();
    EXPECT_EQ(view.bound_index(), 0);
    EXPECT_EQ(bound_by_view_slot.bound(), &best);
    EXPECT_EQ(calls_best, before_best);
    EXPECT_EQ(calls_plain, before_plain);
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

// What pick_by_level needs of a list, for every level-chosen list: the levels
// descend, the last variant needs the lowest level its slot is reached at (0
// for an export's), and each level binds the first variant it allows (so none
// is shadowed by one above it).  A feature-chosen list marks every variant -1.
template <typename Fn, size_t N>
void check_level_list(const char *name, const kx::Variant<Fn> (&list)[N], int32_t lowest = 0) {
    SCOPED_TRACE(name);
    for (size_t i = 0; i + 1 < N; ++i) EXPECT_GT(list[i].level, list[i + 1].level) << list[i].name;
    EXPECT_EQ(list[N - 1].level, lowest) << list[N - 1].name;
    for (int32_t level = -1; level <= 17; ++level) {
        size_t first = 0;
        while (first + 1 < N && level < list[first].level) ++first;
        EXPECT_EQ(kx::pick_by_level(list, uint32_t(N), level), list[first].fn) << "level " << level;
    }
}

// Under valgrind the string slots bind the last variant of each list, which
// must read bytes only, up to the terminator: no block reads, no block
// stores.
TEST(Dispatch, ValgrindIsToldApartAndMeetsByteVariants) {
    EXPECT_EQ(kx::running_on_valgrind(), kxtest::under_valgrind());
#define KX_LAST_level(name, slot)                                                                \
    {                                                                                            \
        const auto &last = kx::slot##_variants[std::size(kx::slot##_variants) - 1];              \
        EXPECT_EQ(last.flags &(kx::kReadsPastTerminator | kx::kStoresWholeBlocks), 0u) << #name; \
        EXPECT_EQ(last.level, 0) << #name;                                                       \
    }
#define KX_LAST_features(name, slot)
#define KX_LAST(name, slot, choice, ...) KX_LAST_##choice(name, slot)
    KX_DISPATCHED_EXPORTS(KX_LAST)
#undef KX_LAST
}

TEST(Dispatch, EveryLevelListGivesPickByLevelWhatItNeeds) {
#define KX_CHECK_level(name, slot) check_level_list(#name, kx::slot##_variants);
#define KX_CHECK_features(name, slot)
#define KX_CHECK(name, slot, choice, ...) KX_CHECK_##choice(name, slot)
    KX_DISPATCHED_EXPORTS(KX_CHECK)
#undef KX_CHECK
    // Reached from the SSE2 path only.
    check_level_list("Mersenne regeneration", kx::mersenne_regenerate_variants, kx::kLevelSse2);
}

// The registry has one row per export in the list, in its order, each over the
// variants its slot holds; a row's variants are all chosen by level or all by
// features.
TEST(Dispatch, RegistryFollowsTheList) {
    const char *const names[] = {
#define KX_NAME(name, ...) #name,
        KX_DISPATCHED_EXPORTS(KX_NAME)
#undef KX_NAME
    };
    ASSERT_EQ(kx::slot_view_count, sizeof(names) / sizeof(names[0]));
    for (uint32_t s = 0; s < kx::slot_view_count; ++s) {
        const kx::SlotView &v = kx::slot_views[s];
        EXPECT_STREQ(v.export_name, names[s]);
        ASSERT_GT(v.variant_count(), 0u) << v.export_name;
        const bool by_level = v.variant_level(0) >= 0;
        for (uint32_t i = 0; i < v.variant_count(); ++i)
            EXPECT_EQ(v.variant_level(i) >= 0, by_level) << v.export_name << " " << v.variant_name(i);
    }
}

}  // namespace
