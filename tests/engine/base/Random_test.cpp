/*
 * Checks that equal seeds replay one sequence while another seed diverges, and that draws stay
 * inside their ranges. Integer ranges leave out the upper bound, so Range(3, 6) must reach both 3
 * and 5, and an empty range returns its bound.
 */
#include "engine/base/Random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, SameSeedRepeatsAndOtherSeedDiffers) {
    eng::Random a(42), b(42), c(43);
    int differ = 0;
    for (int i = 0; i < 100; ++i) {
        const float va = a.Value();
        EXPECT_EQ(va, b.Value());
        if (va != c.Value()) ++differ;
    }
    EXPECT_GT(differ, 90);
}

TEST(Random, RangesStayInsideTheirBounds) {
    eng::Random r(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        const float f = r.Range(0.8f, 1.3f);
        ASSERT_GE(f, 0.8f);
        ASSERT_LE(f, 1.3f);
        const int n = r.Range(3, 6);
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 6);
        sawLow |= n == 3;
        sawHigh |= n == 5;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

} // namespace
