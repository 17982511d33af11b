// Suites over the variant lists that name what they could not run: every
// listed variant is a parameter, and one the processor cannot run is a
// skipped test that says why, not a test left out.  A suite that takes
// several lists at once is parameterised by tier, the variants of one name
// ("avx512", "sse4.2"), and skips a tier the processor lacks.  The unit
// suite's ctest entries split by tier (tests/CMakeLists.txt), so a tier
// that this machine cannot run shows as a skipped entry.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <ostream>
#include <string>
#include <vector>

#include "korvan.h"
#include "strings/strings.h"
#include "support/variants.h"

namespace kxtest {

// Every variant of list, best first.
template <typename Fn, size_t N>
std::vector<kx::Variant<Fn>> listed(const kx::Variant<Fn> (&list)[N]) {
    return std::vector<kx::Variant<Fn>>(list, list + N);
}

// Appends every variant of one export's list.
template <typename Fn, typename Which, size_t N>
void add_listed(std::vector<FunctionVariant<Fn, Which>> &out, const char *function, Which which,
                const kx::Variant<Fn> (&list)[N]) {
    for (const auto &v : list) out.push_back({function, which, v});
}

template <typename Fn>
int32_t level_of(const kx::Variant<Fn> &v) {
    return v.level;
}
template <typename Fn, typename Which>
int32_t level_of(const FunctionVariant<Fn, Which> &v) {
    return v.variant.level;
}

inline std::string below_level(const char *what, int32_t level) {
    return std::string(what) + " needs level " + std::to_string(level) + "; this processor is at level " +
           std::to_string(InstructionSet());
}

// A suite over the variants of one list (or of several, FunctionVariant).
template <typename P>
class VariantTest : public ::testing::TestWithParam<P> {
  protected:
    void SetUp() override {
        if (level_of(this->GetParam()) > InstructionSet())
            GTEST_SKIP() << below_level("this variant", level_of(this->GetParam()));
    }
};

// The variants of every level-chosen string list that share one name.
struct Tier {
    std::string name;
    int32_t level;  // the highest any of them needs
};

inline std::vector<Tier> tiers() {
    std::vector<Tier> out;
    const auto add = [&](const char *name, int32_t level) {
        for (Tier &t : out)
            if (t.name == name) {
                if (level > t.level) t.level = level;
                return;
            }
        out.push_back({name, level});
    };
#define KXTEST_TIERS_level(slot) \
    for (const auto &v : kx::slot##_variants) add(v.name, v.level);
#define KXTEST_TIERS_features(slot)
#define KXTEST_TIERS(name, slot, choice, ...) KXTEST_TIERS_##choice(slot)
    KX_DISPATCHED_EXPORTS(KXTEST_TIERS)
#undef KXTEST_TIERS
#undef KXTEST_TIERS_features
#undef KXTEST_TIERS_level
    return out;
}

inline void PrintTo(const Tier &t, std::ostream *os) { *os << t.name; }

struct TierName {
    std::string operator()(const ::testing::TestParamInfo<Tier> &info) const { return test_name(info.param.name); }
};

class TierTest : public ::testing::TestWithParam<Tier> {
  protected:
    void SetUp() override {
        if (GetParam().level > InstructionSet()) GTEST_SKIP() << below_level(GetParam().name.c_str(), GetParam().level);
    }

    // Runs check(fn, name) for each variant of list in this test's tier.
    template <typename Fn, size_t N, typename Check>
    void each_variant(const kx::Variant<Fn> (&list)[N], Check check) const {
        for (const auto &v : list)
            if (GetParam().name == v.name) check(v.fn, v.name);
    }
};

}  // namespace kxtest
