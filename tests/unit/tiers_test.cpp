// The unit suite's ctest entries split by tier (tests/CMakeLists.txt): a
// tier of the lists without an entry of its own would run inside unit,
// where its skips on a processor without it would pass unseen.
#include <gtest/gtest.h>
#include <string>

#include "support/variant_test.h"

namespace {

TEST(VariantTiers, EachHasACtestEntry) {
    // Appended piece by piece: GCC 12 warns falsely on a literal + string.
    std::string listed(",");
    listed.append(KORVAN_VARIANT_TIERS).append(",");
    for (const kxtest::Tier &t : kxtest::tiers()) {
        std::string entry(",");
        entry.append(kxtest::test_name(t.name)).append(",");
        EXPECT_NE(listed.find(entry), std::string::npos)
            << t.name << " is missing from KORVAN_VARIANT_TIERS in tests/CMakeLists.txt";
    }
}

}  // namespace
