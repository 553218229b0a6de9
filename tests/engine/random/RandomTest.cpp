/*
 * Checks that the shared generator behind Random repeats its sequence for a seed and keeps to the
 * ranges asked for. Each test seeds it first, because its state is static and would otherwise
 * carry over from the test before.
 */
#include "engine/random/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using engine::Random;

TEST(Random, TheSameSeedGivesTheSameSequence) {
    Random::InitState(1);
    std::vector<float> first;
    for (int i = 0; i < 8; ++i) first.push_back(Random::Range(0.0f, 10.0f));
    Random::InitState(1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Random::Range(0.0f, 10.0f), first[i]);
    Random::InitState(2);
    EXPECT_NE(Random::Range(0.0f, 10.0f), first[0]);
}

TEST(Random, IntRangeLeavesOutItsUpperEnd) {
    Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) seen.insert(Random::Range(0, 3));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

// Unlike the int version, the upper end is allowed here.
TEST(Random, FloatRangeStaysWithinItsEndsEitherWayRound) {
    Random::InitState(3);
    for (int i = 0; i < 1000; ++i) {
        const float up = Random::Range(1.0f, 2.0f);
        ASSERT_GE(up, 1.0f);
        ASSERT_LE(up, 2.0f);
        const float down = Random::Range(2.0f, 1.0f);
        ASSERT_GE(down, 1.0f);
        ASSERT_LE(down, 2.0f);
    }
}
