/*
 * Moves an object between two points and checks where it is, when it reports completion and what
 * has happened to it by then. A callback set in the fixture notes the game time of completion, and
 * the duration and delay tests compare that time with what the component's fields and the
 * arguments of Run() should give. Other tests cover world-space targets, starting on activation,
 * looping, and the order of callbacks and completion actions.
 */
#include "game/presentation/TweenMove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/random/Random.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using tovira::TweenMove;
using tovira::testing::TestWorld;

namespace {

// The component joins an object that is already active. Tests that need settings in place at
// activation therefore build another object or switch this one off first.
struct TweenMoveTest : ::testing::Test {
    TestWorld world;
    SceneObject& object = world.Scene().CreateObject("mover");
    TweenMove& move = object.AddComponent<TweenMove>();
    // Game time of the latest completion; -1 means that none has been reported.
    double finishedAt = -1.0;

    TweenMoveTest() {
        // With linear easing the distance is proportional to time, so half the duration gives the
        // midpoint.
        move.easeType = engine::Ease::Type::Linear;
        move.SetCompleteAction([this] { finishedAt = engine::Time::GameTime(); });
    }
    glm::vec3 Position() const { return object.GetTransform().LocalPosition(); }
};

}  // namespace

TEST_F(TweenMoveTest, RunPlacesTheObjectAtFromAndMovesItToTo) {
    move.Run({0, 0, 0}, {4, 0, 0}, 1.0f, 0);
    // The start position is applied inside Run() itself, before a frame has been stepped.
    EXPECT_EQ(Position(), glm::vec3(0, 0, 0));
    EXPECT_TRUE(move.IsBusy());
    world.RunSeconds(0.5);
    EXPECT_NEAR(Position().x, 2.0f, 1e-4f);
    world.RunSeconds(0.5);
    EXPECT_EQ(Position(), glm::vec3(4, 0, 0));
    EXPECT_FALSE(move.IsBusy());
    EXPECT_NEAR(finishedAt, 1.0, 1e-6);
}

TEST_F(TweenMoveTest, TheDefaultEaseIsQuadraticIn) {
    // Uses a new component because the fixture has set its own to linear. Quadratic easing gives
    // 0.5 * 0.5 * 8 = 2 at half time, where linear would give 4.
    TweenMove& fresh = world.Scene().CreateObject("fresh").AddComponent<TweenMove>();
    fresh.Run({0, 0, 0}, {0, 0, 8}, 1.0f, 0);
    world.RunSeconds(0.5);
    EXPECT_NEAR(fresh.GetTransform().LocalPosition().z, 2.0f, 1e-3f);
}

namespace {

// Three competing sources of the duration, namely SetTime(), the argument of Run() and the time
// field, with the game time at which the move must end.
struct DurationCase {
    const char* name;
    float customTime;
    float runTime;
    float ownTime;
    double expected;
};

// A custom time of zero or more wins; a negative one yields to the argument of Run(), and a
// negative argument yields to the time field. A zero duration still needs one frame to finish,
// hence 1/60.
const std::vector<DurationCase> kDurations = {
    {"CustomTimeWinsOverTheCallersTime", 0.5f, 3.0f, 1.0f, 0.5},
    {"ZeroCustomTimeIsStillACustomTime", 0.0f, 3.0f, 1.0f, 1.0 / 60.0},
    {"WithoutCustomTimeTheCallersTimeServes", -1.0f, 0.25f, 1.0f, 0.25},
    {"ANegativeTimeMeansTheComponentsOwn", -1.0f, -1.0f, 0.75f, 0.75},
};

class TweenMoveDuration : public TweenMoveTest, public ::testing::WithParamInterface<DurationCase> {};

}  // namespace

TEST_P(TweenMoveDuration, FinishesAfter) {
    const DurationCase& c = GetParam();
    move.SetTime(c.customTime);
    move.time = c.ownTime;
    move.Run({0, 0, 0}, {1, 0, 0}, c.runTime, 0);
    // Longer than the largest duration in the table, so the move ends whichever source is taken,
    // and the callback tells which one it was.
    world.RunSeconds(4);
    EXPECT_NEAR(finishedAt, c.expected, 1e-6);
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(TweenMove, TweenMoveDuration, ::testing::ValuesIn(kDurations),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(TweenMoveTest, WithToTimeTheDurationIsDrawnBetweenTheTimeAndToTime) {
    move.toTime = 2.0f;
    std::vector<double> durations;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        engine::Random::InitState(seed);
        // The clock runs on from one seed to the next, so a duration has to be measured from its
        // own start.
        const double start = engine::Time::GameTime();
        finishedAt = -1.0;
        move.Run({0, 0, 0}, {1, 0, 0}, 1.0f, 0);
        world.RunSeconds(2.1);
        ASSERT_GT(finishedAt, 0.0);
        durations.push_back(finishedAt - start);
        EXPECT_GE(durations.back(), 1.0 - 1e-6);
        // Completion falls on a frame, so a draw just under 2 s can be reported up to one frame
        // late.
        EXPECT_LE(durations.back(), 2.0 + 1.0 / 60.0);
    }
    // A fixed duration would pass the range checks above; this spread shows that the value really
    // varies.
    EXPECT_GT(*std::max_element(durations.begin(), durations.end()) -
                  *std::min_element(durations.begin(), durations.end()),
              0.1);
}

TEST_F(TweenMoveTest, TheRandomDurationFollowsTheSharedSeed) {
    move.toTime = 2.0f;
    auto durationWithSeed = [&](std::uint32_t seed) {
        engine::Random::InitState(seed);
        const double start = engine::Time::GameTime();
        move.Run({0, 0, 0}, {1, 0, 0}, 1.0f, 0);
        world.RunSeconds(2.1);
        return finishedAt - start;
    };
    const double first = durationWithSeed(5);
    // Seeding again with 5 repeats the draw, so any other use of the shared generator between
    // InitState() and the draw could break this.
    EXPECT_NEAR(durationWithSeed(5), first, 1e-9);
}

TEST_F(TweenMoveTest, AZeroDelayTakesTheComponentsDelay) {
    move.delay = 0.5f;
    // A delay of 0 means the component's 0.5 s, so the 0.5 s move ends at 1 s. The 0.25 passed
    // further down replaces that delay instead of adding to it: 0.25 + 0.5 = 0.75.
    move.Run({0, 0, 0}, {1, 0, 0}, 0.5f, 0);
    world.RunSeconds(0.5);
    EXPECT_EQ(Position(), glm::vec3(0, 0, 0));
    world.RunSeconds(0.5);
    EXPECT_NEAR(finishedAt, 1.0, 1e-6);

    finishedAt = -1.0;
    const double start = engine::Time::GameTime();
    move.Run({0, 0, 0}, {1, 0, 0}, 0.5f, 0.25f);
    world.RunSeconds(1);
    EXPECT_NEAR(finishedAt - start, 0.75, 1e-6);
}

TEST_F(TweenMoveTest, OutsideLocalSpaceTheTargetIsAWorldPosition) {
    SceneObject& parent = world.Scene().CreateObject("parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    object.GetTransform().SetParent(&parent.GetTransform());
    move.isLocal = false;
    move.Run({0, 0, 0}, {0, 0, 5}, 0.5f, 0);
    // The start is still applied in local space, so (0, 0, 0) lies at the parent's (10, 0, 0). The
    // end point is the one taken as a world position.
    EXPECT_EQ(object.GetTransform().Position(), glm::vec3(10, 0, 0));
    world.RunSeconds(0.5);
    EXPECT_EQ(object.GetTransform().Position(), glm::vec3(0, 0, 5));
}

TEST_F(TweenMoveTest, WithNoWaitTheCompletionActionsHaveRunBeforeTheCallbacks) {
    move.completeActiveOff = true;
    // Both flags start as true, so the test also fails if the callback never runs.
    bool busyInCallback = true;
    bool activeInCallback = true;
    int returned = 0;
    move.SetCompleteAction([&] {
        busyInCallback = move.IsBusy();
        activeInCallback = object.ActiveSelf();
    });
    move.SetCompleteActionInt([&](int v) { returned = v; }, 7);
    move.Run({0, 0, 0}, {1, 0, 0}, 0.25f, 0);
    world.RunSeconds(0.25);
    EXPECT_FALSE(busyInCallback);
    EXPECT_FALSE(activeInCallback);
    EXPECT_EQ(returned, 7);
}

TEST_F(TweenMoveTest, WithAWaitTheCallbacksRunAtOnceAndTheObjectGoesLater) {
    move.wait = 0.5f;
    move.completeDestroy = true;
    // A Ref can be asked whether the object still exists; the plain reference must not be used
    // once it is destroyed.
    engine::Ref<SceneObject> ref(object);
    move.Run({0, 0, 0}, {1, 0, 0}, 0.25f, 0);
    world.RunSeconds(0.25);
    EXPECT_NEAR(finishedAt, 0.25, 1e-6);
    EXPECT_TRUE(ref);
    world.RunSeconds(0.5);
    EXPECT_FALSE(ref);
}

TEST_F(TweenMoveTest, PlayOnAwakeTakesItsEndsFromTheObjectsAndStoresTheTarget) {
    SceneObject& start = world.Scene().CreateObject("start");
    start.GetTransform().SetLocalPosition({1, 1, 1});
    SceneObject& end = world.Scene().CreateObject("end");
    end.GetTransform().SetLocalPosition({3, 3, 3});
    SceneObject& other = world.Scene().CreateObject("other");
    other.SetActive(false);
    auto& tween = other.AddComponent<TweenMove>();
    tween.playOnAwake = true;
    tween.easeType = engine::Ease::Type::Linear;
    tween.SetFromObj(&start);
    tween.SetToObj(&end);
    // A busy flag left over from before must not keep activation from starting the move.
    tween.SetIsBusy(true);
    other.SetActive(true);
    EXPECT_EQ(tween.to, glm::vec3(3, 3, 3));
    EXPECT_EQ(other.GetTransform().LocalPosition(), glm::vec3(1, 1, 1));
    EXPECT_TRUE(tween.IsBusy());
    // Half of the default one second, so x is midway between 1 and 3.
    world.RunSeconds(0.5);
    EXPECT_NEAR(other.GetTransform().LocalPosition().x, 2.0f, 1e-4f);
}

TEST_F(TweenMoveTest, ActivationClearsBusy) {
    object.SetActive(false);
    move.SetIsBusy(true);
    object.SetActive(true);
    EXPECT_FALSE(move.IsBusy());
}

TEST_F(TweenMoveTest, ALoopingMoveStaysBusy) {
    move.isLoop = true;
    move.loopPingPong = true;
    move.Run({0, 0, 0}, {2, 0, 0}, 0.5f, 0);
    // Half a second out to x = 2, then a quarter second back to 1.
    world.RunSeconds(0.75);
    EXPECT_NEAR(Position().x, 1.0f, 1e-3f);
    world.RunSeconds(5);
    EXPECT_TRUE(move.IsBusy());
    // Still at its initial -1: a loop has no end to report.
    EXPECT_LT(finishedAt, 0.0);
}
