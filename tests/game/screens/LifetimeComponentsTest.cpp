/*
 * Checks three components driven by frame time: AutoDisable hides its object after a wait,
 * AutoDestroy destroys it, and LoadingRoll turns it in steps of 45 degrees. Carrying sets the wait
 * on an inactive object and then activates it, which starts the count. The tests advance whole
 * frames and look both just before and just after the moment a wait should end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/screens/AutoDestroy.h"
#include "game/screens/AutoDisable.h"
#include "game/screens/LoadingRoll.h"
#include "tests/support/TestWorld.h"

using tovira::AutoDestroy;
using tovira::AutoDisable;
using tovira::LoadingRoll;
using tovira::testing::TestWorld;

namespace {

// 1/64 s frames add up exactly, so waits end on a known frame.
constexpr double Frame = 1.0 / 64.0;

// Settings are made before the object wakes, as the scene would.
template <class T>
engine::SceneObject& Carrying(TestWorld& world, const char* name, float time) {
    auto& object = world.Scene().CreateObject(name);
    object.SetActive(false);
    object.AddComponent<T>().time = time;
    object.SetActive(true);
    return object;
}

}  // namespace

TEST(AutoDisable, EachShowingWaitsTheFullTimeAgain) {
    TestWorld world;
    auto& notice = Carrying<AutoDisable>(world, "notice", 0.5f);
    world.Step(16, Frame);
    ASSERT_TRUE(notice.ActiveSelf());
    notice.SetActive(false);  // hidden early
    world.Step(8, Frame);
    notice.SetActive(true);
    // 31 frames are one short of the 32 that make 0.5 s. If the 16 frames of the first showing
    // still counted, the notice would be gone after another 16.
    world.Step(31, Frame);
    EXPECT_TRUE(notice.ActiveSelf()) << "the first showing's wait does not carry over";
    world.Step(1, Frame);
    EXPECT_FALSE(notice.ActiveSelf());

    notice.SetActive(true);
    world.Step(32, Frame);
    EXPECT_FALSE(notice.ActiveSelf()) << "it hides itself every time it is shown";
    EXPECT_TRUE(notice.IsAlive());
}

TEST(AutoDestroy, DestroysItsObjectAfterTheTimeOfGameTime) {
    TestWorld world;
    // The Ref turns false once the object is destroyed, so it can still be tested when a plain
    // reference would dangle.
    engine::Ref<engine::SceneObject> effect(Carrying<AutoDestroy>(world, "effect", 0.25f));
    engine::Time::SetTimeScale(0.0f);
    world.Step(64, Frame);
    EXPECT_TRUE(effect) << "paused time does not count";
    engine::Time::SetTimeScale(1.0f);
    // 15 frames and then one more make 16/64 = 0.25 s, all counted after the pause.
    world.Step(15, Frame);
    EXPECT_TRUE(effect);
    world.Step(1, Frame);
    EXPECT_FALSE(effect);
}

TEST(LoadingRoll, TurnsOneStepClockwiseEverySixOrSevenFramesAtSixtyPerSecond) {
    TestWorld world;
    auto& spinner = world.Scene().CreateObject("spinner");
    auto& roll = spinner.AddComponent<LoadingRoll>();
    // 0.1 s is six frames of 1/60 s, but rounding in the running sum can leave it just short, and
    // the step then comes on the seventh.
    EXPECT_FLOAT_EQ(roll.rollSpeed, 0.1f);
    std::vector<int> stepFrames;
    glm::quat last = spinner.GetTransform().LocalRotation();
    for (int frame = 1; frame <= 120; ++frame) {
        world.Step(1, 1.0 / 60.0);
        const glm::quat now = spinner.GetTransform().LocalRotation();
        if (now != last) {
            // One step is −45° about z.
            const glm::quat step = glm::inverse(last) * now;
            EXPECT_NEAR(glm::degrees(glm::angle(step)), 45.0f, 1e-3f);
            // The angle above has no sign, so the direction is tested by turning the x axis: at
            // -45° it points to about (0.71, -0.71).
            EXPECT_LT((step * glm::vec3(1, 0, 0)).y, 0.0f) << "clockwise in screen view";
            stepFrames.push_back(frame);
        }
        last = now;
    }
    // Two seconds hold at most about 20 steps; 18 leaves room for some gaps of seven frames.
    ASSERT_GE(stepFrames.size(), 18u);
    for (std::size_t i = 1; i < stepFrames.size(); ++i) {
        const int gap = stepFrames[i] - stepFrames[i - 1];
        EXPECT_TRUE(gap == 6 || gap == 7) << "gap " << gap << " before step " << i;
    }
}

TEST(LoadingRoll, ALongFrameMakesOneStepAndCarriesTheRest) {
    TestWorld world;
    auto& spinner = world.Scene().CreateObject("spinner");
    auto& roll = spinner.AddComponent<LoadingRoll>();
    roll.rollSpeed = 0.25f;
    world.Step(1, 1.0);
    // One second would be enough for four steps of 0.25 s, but a frame takes one, and 1 - 0.25 =
    // 0.75 stays in the counter. That single turn of -45° reads as 315°.
    EXPECT_FLOAT_EQ(roll.counter, 0.75f);
    EXPECT_NEAR(spinner.GetTransform().LocalEulerAngles().z, 315.0f, 1e-3f);
}
