/*
 * Checks the random generator against fixed values, the bounds of the integer and float ranges,
 * and that the local clock gives a plausible tick count.
 */
#include "game/core/Utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using tovira::Utility;

TEST(Utility, Xorshift128MatchesMarsagliasPublishedSequence) {
    Utility::Xorshift128 g;  // x=123456789, y=362436069, z=521288629, w=88675123
    EXPECT_EQ(g.Next(), 3701687786u);
    EXPECT_EQ(g.Next(), 458299110u);
    EXPECT_EQ(g.Next(), 2500872618u);
}

TEST(Utility, SeedSplitsTheSeedIntoTheMiddleWords) {
    Utility::Xorshift128 g;
    // The upper 32 bits, 5, go to y and the lower 32 bits, 7, to z. x is a constant, and w is that
    // constant mixed with z.
    g.Seed(0x0000000500000007ull);
    EXPECT_EQ(g.x, 521288629u);
    EXPECT_EQ(g.y, 5u);
    EXPECT_EQ(g.z, 7u);
    EXPECT_EQ(g.w, 521288629u ^ 7u);
}

TEST(Utility, IntRangeIncludesBothEnds) {
    std::set<int> seen;
    // With four possible values, 400 draws make it practically impossible to miss one by chance.
    for (int i = 0; i < 400; ++i) {
        const int v = Utility::Random(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Utility::Random(0, 0), 0);
    EXPECT_EQ(Utility::Random(7, 3), 7) << "an empty range must not divide by zero";
}

TEST(Utility, FloatRangeStaysInsideInMicroSteps) {
    for (int i = 0; i < 500; ++i) {
        const float v = Utility::Random(-0.05f, 0.05f);
        ASSERT_GE(v, -0.05f);
        ASSERT_LE(v, 0.05f);
        const double micro = static_cast<double>(v) * 1e6;
        // Results are whole millionths. The tolerance covers float rounding: near 0.05
        // neighbouring floats lie about 0.004 millionths apart.
        ASSERT_NEAR(micro, std::round(micro), 0.02);
    }
}

TEST(Utility, LocalTicksAreAfterTheYear2020) {
    // 2020-01-01 in ticks.
    EXPECT_GT(Utility::LocalTicks(), 637134336000000000ull);
}
