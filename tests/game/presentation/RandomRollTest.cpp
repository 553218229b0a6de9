/*
 * Checks that RandomRoll turns an object once, by its roll angles times one shared random factor
 * from 0 to 1.
 */
#include "game/presentation/RandomRoll.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using tovira::RandomRoll;
using tovira::testing::TestWorld;

TEST(RandomRoll, OneRandomFactorTurnsEveryAxisOnceAtStart) {
    TestWorld world;
    // Gathers the factors of ten rocks; more than one distinct value shows that the factor is not
    // a constant.
    std::set<float> factors;
    for (int i = 0; i < 10; ++i) {
        auto& object = world.Scene().CreateObject("rock");
        object.AddComponent<RandomRoll>().roll = {10, 20, 40};
        world.Step(1);
        const glm::vec3 first = object.GetTransform().LocalEulerAngles();
        world.Step(5);
        EXPECT_EQ(object.GetTransform().LocalEulerAngles(), first);
        // Recovers the factor from the x axis, whose full angle is 10. A factor of 0.5 would give
        // angles of 5, 10 and 20, so y and z must match the same number.
        const float r = first.x / 10.0f;
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
        EXPECT_NEAR(first.y, 20.0f * r, 0.01f);
        EXPECT_NEAR(first.z, 40.0f * r, 0.01f);
        factors.insert(r);
    }
    EXPECT_GT(factors.size(), 1u);
}
