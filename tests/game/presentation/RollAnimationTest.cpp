/*
 * Checks that RollAnimation turns by elapsed time and not by frame count, repeating one simulated
 * second at several frame rates.
 */
#include "game/presentation/RollAnimation.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using tovira::RollAnimation;
using tovira::testing::TestWorld;

class RollAnimationAtFrameRate : public ::testing::TestWithParam<int> {};

TEST_P(RollAnimationAtFrameRate, TurnsSixtyDegreesPerSecondPerUnitOfSpeed) {
    const int fps = GetParam();
    TestWorld world;
    auto& object = world.Scene().CreateObject("wheel");
    object.AddComponent<RollAnimation>().rollSpeed = {0, 1, 0};
    // Runs fps steps of 1/fps seconds, one second in total. At 30 a step must turn 2 degrees and
    // at 60 just 1; a fixed angle per step would miss the 60 degrees at some of the rates.
    world.Step(fps, 1.0 / fps);
    const glm::vec3 angles = object.GetTransform().LocalEulerAngles();
    EXPECT_NEAR(angles.y, 60.0f, 0.01f);
    EXPECT_NEAR(angles.x, 0.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(RollAnimation, RollAnimationAtFrameRate, ::testing::Values(30, 60, 144));
