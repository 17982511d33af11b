// The unit suite's main: GoogleTest's, but a run in which every selected
// test was skipped (a tier this processor lacks) ends with status 77, which
// ctest reports as a skipped entry (SKIP_RETURN_CODE) instead of a pass.
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    const ::testing::UnitTest &run = *::testing::UnitTest::GetInstance();
    if (failed == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0) return 77;
    return failed;
}
