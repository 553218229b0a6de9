/*
 * Checks that UvAnimation scrolls a material's texture offset by speed times game time and wraps
 * it at the ends of the range 0 to 1. The fixture holds the same material as the component, so a
 * test sets the speed, steps the world and reads the result from the material.
 */
#include "game/presentation/UvAnimation.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using tovira::UvAnimation;
using tovira::testing::TestWorld;

namespace {

struct UvAnimationTest : ::testing::Test {
    TestWorld world;
    std::shared_ptr<engine::Material> material = engine::Material::Create("sea", {1, 1, 1, 1});
    UvAnimation& animation = world.Scene().CreateObject("sea").AddComponent<UvAnimation>();

    UvAnimationTest() {
        // A non-zero offset here shows that scrolling begins at zero, not at what the material
        // held.
        material->mainTextureOffset = {0.7f, 0.3f};
        animation.material = material;
    }
    glm::vec2 Offset() const { return material->mainTextureOffset; }
};

}  // namespace

TEST_F(UvAnimationTest, StartsFromZeroAndScrollsBySpeedPerSecond) {
    animation.speed = {0.5f, 0.0f};
    world.RunSeconds(1);
    EXPECT_NEAR(Offset().x, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(Offset().y, 0.0f);
    world.RunSeconds(1);
    EXPECT_NEAR(Offset().x, 1.0f, 1e-4f);
    world.Step(1);
    EXPECT_GT(Offset().x, 0.0f);
    // The sum 1 + 0.5/60 has passed 1, so 1 is taken off and about 0.0083 remains.
    EXPECT_NEAR(Offset().x, 0.5f / 60.0f, 1e-4f);
}

TEST_F(UvAnimationTest, TheOffsetIsKeptAtOneUntilItPassesIt) {
    // 1/64 s frames add exactly 1/128 each: after 2 s the offset is exactly 1 and stays there.
    animation.speed = {0.5f, 0.0f};
    world.Step(128, 1.0 / 64.0);
    EXPECT_EQ(Offset().x, 1.0f);
    world.Step(1, 1.0 / 64.0);
    EXPECT_EQ(Offset().x, 1.0f / 128.0f);
}

TEST_F(UvAnimationTest, ANegativeSpeedWrapsBelowZeroToJustUnderOne) {
    animation.speed = {0.0f, -0.5f};
    world.Step(1, 1.0 / 64.0);
    // One frame gives -0.5/64 = -1/128, which wraps to 127/128. These fractions are exact in
    // binary, so the test can compare for equality.
    EXPECT_EQ(Offset().y, 1.0f - 1.0f / 128.0f);
    EXPECT_EQ(Offset().x, 0.0f);
}

TEST_F(UvAnimationTest, TimeScaleZeroHoldsTheTexture) {
    animation.speed = {0.5f, 0.5f};
    world.RunSeconds(0.5);
    engine::Time::SetTimeScale(0.0f);
    const glm::vec2 held = Offset();
    world.RunSeconds(1);
    EXPECT_EQ(Offset(), held);
}
