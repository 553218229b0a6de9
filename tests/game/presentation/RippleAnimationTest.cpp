/*
 * Checks the scale and transparency that RippleAnimation gives an object over a one-second pass,
 * played once, restarted in a loop, or run back and forth. The fixture configures the ripple on an
 * inactive object, and activation starts it because playOnAwake is set. Values are sampled at
 * chosen moments and compared with straight-line interpolation between the two ends.
 */
#include "game/presentation/RippleAnimation.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using tovira::RippleAnimation;
using tovira::testing::TestWorld;

namespace {

// A ripple from (1, 1, 1) at alpha 1 to (3, 3, 1) at alpha 0 over one second.
struct RippleAnimationTest : ::testing::Test {
    TestWorld world;
    SceneObject& object = world.Scene().CreateObject("ripple");

    // The object is made inactive first, so the ripple cannot start playing before its ends are
    // set. Tests add the renderer that should fade and then activate the object.
    RippleAnimation& AddRipple() {
        object.SetActive(false);
        auto& r = object.AddComponent<RippleAnimation>();
        r.fromScale = {1, 1, 1};
        r.toScale = {3, 3, 1};
        r.fromAlpha = 1.0f;
        r.toAlpha = 0.0f;
        r.playOnAwake = true;
        return r;
    }
    glm::vec3 Scale() const { return object.GetTransform().LocalScale(); }
};

}  // namespace

TEST_F(RippleAnimationTest, ASpriteGrowsAndFadesOut) {
    object.SetActive(false);
    auto& sprite = object.AddComponent<engine::SpriteRenderer>();
    sprite.color = {0.2f, 0.6f, 1.0f, 1.0f};
    auto& ripple = AddRipple();
    object.SetActive(true);
    // Halfway, the scale is 1 + 2 * 0.5 = 2 and alpha is 0.5. The blue channel is checked as well,
    // because fading must leave the colour itself alone.
    world.RunSeconds(0.5);
    EXPECT_NEAR(Scale().x, 2.0f, 1e-4f);
    EXPECT_NEAR(Scale().y, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Scale().z, 1.0f);
    EXPECT_NEAR(sprite.color.a, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(sprite.color.b, 1.0f);
    world.RunSeconds(0.5);
    EXPECT_EQ(Scale(), glm::vec3(3, 3, 1));
    EXPECT_FLOAT_EQ(sprite.color.a, 0.0f);
    EXPECT_FALSE(ripple.IsBusy());
}

// With an image as the target the scale is not touched, even though the ripple has a different end
// scale.
TEST_F(RippleAnimationTest, AnImageOnlyFades) {
    object.SetActive(false);
    auto& image = object.AddComponent<engine::Image>();
    AddRipple();
    object.SetActive(true);
    world.RunSeconds(0.5);
    EXPECT_NEAR(image.color.a, 0.5f, 1e-4f);
    EXPECT_EQ(Scale(), glm::vec3(1, 1, 1));
}

TEST_F(RippleAnimationTest, ARestartingLoopBeginsEachPassFromStepZero) {
    object.SetActive(false);
    auto& sprite = object.AddComponent<engine::SpriteRenderer>();
    auto& ripple = AddRipple();
    ripple.isLoop = true;
    ripple.loopPingPong = false;
    object.SetActive(true);
    // A quarter into the second pass: the scale is 1 + 2 * 0.25 = 1.5 and alpha is 0.75, as they
    // were at 0.25 s.
    world.RunSeconds(1.25);
    EXPECT_NEAR(Scale().x, 1.5f, 1e-3f);
    EXPECT_NEAR(sprite.color.a, 0.75f, 1e-3f);
    EXPECT_TRUE(ripple.IsBusy());
}

TEST_F(RippleAnimationTest, APingPongLoopShrinksBackAndItsAlphaReturns) {
    object.SetActive(false);
    auto& sprite = object.AddComponent<engine::SpriteRenderer>();
    auto& ripple = AddRipple();
    ripple.isLoop = true;
    object.SetActive(true);
    // Looping runs back and forth unless loopPingPong is cleared. At 1.25 s the ripple is a
    // quarter of the way back, so the scale is 3 - 2 * 0.25 = 2.5; at 2 s it is at its starting
    // values again.
    world.RunSeconds(1.25);
    EXPECT_NEAR(Scale().x, 2.5f, 1e-3f);
    world.RunSeconds(0.75);
    EXPECT_NEAR(Scale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(sprite.color.a, 1.0f, 1e-3f);
    EXPECT_TRUE(ripple.IsBusy());
}
