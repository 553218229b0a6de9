/*
 * Checks how TweenScale changes its object's local scale over a one-second tween. The fixture adds
 * the component to an inactive object, so a test can fill in the fields before activation reads
 * them, then start the tween by StartTween or playOnAwake. A single Step comes before the timed
 * run, because the tween begins one frame after it is asked for.
 */
#include "game/presentation/TweenScale.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using tovira::TweenScale;
using tovira::testing::TestWorld;

namespace {

struct TweenScaleTest : ::testing::Test {
    TestWorld world;
    SceneObject& object = world.Scene().CreateObject("scaled");
    // Must stay below world and object: members are initialised in declaration order, and
    // Configure uses object.
    TweenScale& tween = Configure();

    TweenScale& Configure() {
        object.SetActive(false);
        auto& t = object.AddComponent<TweenScale>();
        t.time = 1.0f;
        return t;
    }
    glm::vec3 Scale() const { return object.GetTransform().LocalScale(); }
};

}  // namespace

TEST_F(TweenScaleTest, AUniformScaleOverridesTheAxesAndIsCopiedIntoThem) {
    tween.scale = 2.0f;
    tween.scaleX = 3.0f;
    object.SetActive(true);
    tween.StartTween(0, nullptr);
    world.Step(1);  // the tween starts one frame later
    world.RunSeconds(1);
    EXPECT_EQ(Scale(), glm::vec3(2.0f));
    EXPECT_FLOAT_EQ(tween.scaleX, 2.0f);
    EXPECT_FALSE(tween.isBusy);
}

TEST_F(TweenScaleTest, StartScaleIsSetOnActivationAndRemembered) {
    tween.useStartScale = true;
    tween.startScale = 0.5f;
    tween.scaleX = tween.scaleY = tween.scaleZ = 1.5f;
    tween.playOnAwake = true;
    object.SetActive(true);
    EXPECT_EQ(Scale(), glm::vec3(0.5f));
    EXPECT_EQ(tween.firstScale, glm::vec3(0.5f));
    world.Step(1);
    world.RunSeconds(0.5);
    // Half of the one-second tween from 0.5 to 1.5 gives 1.0.
    EXPECT_NEAR(Scale().y, 1.0f, 1e-4f);
}

TEST_F(TweenScaleTest, WaitsAFrameThenTheFirstDelayThenTheTweenDelay) {
    tween.scaleX = tween.scaleY = tween.scaleZ = 2.0f;
    tween.firstDelay = 0.25f;
    object.SetActive(true);
    tween.StartTween(0.25f, nullptr);
    world.Step(1);
    // The two delays add up: 0.25 + 0.25 s use up this run, so the scale is still 1. The next half
    // second is half of the tween from 1 to 2, giving 1.5.
    world.RunSeconds(0.5);
    EXPECT_EQ(Scale(), glm::vec3(1.0f));
    world.RunSeconds(0.5);
    EXPECT_NEAR(Scale().x, 1.5f, 1e-4f);
}

TEST_F(TweenScaleTest, StartingAgainWhileBusyRestoresTheFirstScale) {
    tween.scaleX = tween.scaleY = tween.scaleZ = 3.0f;
    object.SetActive(true);
    tween.StartTween(0, nullptr);
    world.Step(1);
    world.RunSeconds(0.5);
    EXPECT_NEAR(Scale().x, 2.0f, 1e-4f);
    tween.StartTween(0, nullptr);
    EXPECT_EQ(Scale(), glm::vec3(1.0f));
    // The second StartTween removes the running tween at once, and its successor starts on the
    // next frame, so none runs in between.
    EXPECT_EQ(engine::TweenSystem::Of(world.Scene()).RunningCount(object), 0u);
    world.Step(1);
    world.RunSeconds(1);
    EXPECT_EQ(Scale(), glm::vec3(3.0f));
    EXPECT_FALSE(tween.isBusy);
}
