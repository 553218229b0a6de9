/*
 * Runs tweens in a simulated scene and checks the values they deliver, when they complete and what
 * stops or pauses them. Time is counted in frames of 1/60 second, so a one-second tween needs 60
 * steps. Float tests go through a shared fixture, whose Start routes each value and completion
 * into fields the test reads after stepping the world. The remaining tests build their own world,
 * reach the tween system through Of, and look at transforms, colours or captured variables.
 * Nothing advances until Step or RunSeconds is called, so each check describes the state after an
 * exact number of frames.
 */
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "tests/support/TestWorld.h"

using engine::Ease;
using engine::SceneObject;
using engine::TweenSettings;
using engine::TweenSystem;
using Loop = engine::TweenSettings::Loop;
using tovira::testing::TestWorld;

namespace {

// One object with one float tween whose every value and completion is recorded.
struct FloatTweenFixture : ::testing::Test {
    // Must stay the first member: object and tweens are references initialised from this world's
    // scene, and members are initialised in order of declaration.
    TestWorld world;
    SceneObject& object = world.Scene().CreateObject("o");
    TweenSystem& tweens = TweenSystem::Of(world.Scene());
    std::vector<float> values;
    int completions = 0;

    // Overwrites any onComplete the caller put in settings, so a test that needs its own
    // completion callback calls tweens.Value directly. Both callbacks capture the fixture, which
    // therefore has to outlive the steps that run them.
    TweenSystem::Handle Start(float from, float to, TweenSettings settings) {
        settings.onComplete = [this] { ++completions; };
        return tweens.Value(
            object, from, to, [this](float v) { values.push_back(v); }, std::move(settings));
    }
    // The fallback lies far outside the ranges tweened here, so a tween that has delivered nothing
    // cannot pass for one resting at 0.
    float Last() const { return values.empty() ? -1000.0f : values.back(); }
};

}  // namespace

TEST_F(FloatTweenFixture, ReachesTheEndOnTheLastFrameOfItsTimeAndCompletesOnce) {
    Start(0.0f, 10.0f, {.time = 1.0f});
    world.Step(30);
    // 30 of 60 frames have passed, so a linear tween from 0 to 10 stands at 5.
    EXPECT_NEAR(Last(), 5.0f, 1e-4f);
    world.Step(29);
    EXPECT_LT(Last(), 10.0f);
    EXPECT_EQ(completions, 0);
    world.Step(1);
    EXPECT_FLOAT_EQ(Last(), 10.0f);
    EXPECT_EQ(completions, 1);
    world.Step(10);
    EXPECT_EQ(completions, 1);
    // One value for each of the 60 frames: none on the call to Start, and none in the ten frames
    // after completion.
    EXPECT_EQ(values.size(), 60u);
    EXPECT_EQ(tweens.RunningCount(), 0u);
}

TEST_F(FloatTweenFixture, TheFrameItStartsInDoesNotCount) {
    world.Step(5);
    Start(0.0f, 1.0f, {.time = 1.0f});
    EXPECT_TRUE(values.empty());
    world.Step(1);
    ASSERT_EQ(values.size(), 1u);
    // One frame of progress, 1/60 of the way. The five frames stepped before Start add nothing,
    // and neither does the call itself.
    EXPECT_NEAR(values[0], 1.0f / 60.0f, 1e-5f);
}

TEST_F(FloatTweenFixture, DelayAppliesNothingAndThenTheTweenRunsItsFullTime) {
    // The half-second delay takes 30 frames and the tween another 30. The delay is not taken out
    // of the tween's own time, so the end comes at frame 60.
    Start(2.0f, 4.0f, {.time = 0.5f, .delay = 0.5f});
    world.Step(29);
    EXPECT_TRUE(values.empty());
    world.Step(1);  // the delay ends: the tween sits at its start
    EXPECT_FLOAT_EQ(Last(), 2.0f);
    world.Step(15);
    // 15 of the tween's 30 frames are done: half-way from 2 to 4.
    EXPECT_NEAR(Last(), 3.0f, 1e-4f);
    world.Step(15);
    EXPECT_FLOAT_EQ(Last(), 4.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(FloatTweenFixture, TheEaseShapesTheValue) {
    Start(0.0f, 8.0f, {.time = 1.0f, .ease = Ease::Type::EaseInQuad});
    world.Step(30);
    // Half of the time gives an eased progress of 0.5 × 0.5 = 0.25, and 0.25 × 8 = 2. A linear
    // tween would stand at 4.
    EXPECT_NEAR(Last(), 2.0f, 1e-4f);
}

TEST_F(FloatTweenFixture, ZeroTimeJumpsToTheEndOnTheFirstUpdate) {
    Start(0.0f, 3.0f, {.time = 0.0f});
    world.Step(1);
    // Comparing the whole vector also proves that the start value 0 is not delivered first.
    EXPECT_EQ(values, std::vector<float>{3.0f});
    EXPECT_EQ(completions, 1);
}

namespace {

// One row of the loop table: a 0 to 1 tween with one-second passes, run for `seconds`, with the
// value and the number of completions expected then.
struct LoopCase {
    const char* name;
    Loop loop;
    int loopCount;
    Ease::Type ease;
    double seconds;
    float expected;
    int completions;
};

// With one-second passes, 1.25 seconds is a quarter into the second pass: Restart gives 0.25 and
// PingPong 1 - 0.25 = 0.75. On a backward pass the ease is applied to the mirrored time, so
// EaseInQuad gives 0.75 × 0.75 = 0.5625, not 1 - 0.0625. Counted loops complete once, after the
// last pass: an even number of PingPong passes rests at the start, an odd number at the end.
// Loop::None ignores loopCount.
const std::vector<LoopCase> kLoopCases = {
    {"RestartBeginsAgainFromTheStart", Loop::Restart, TweenSettings::Forever, Ease::Type::Linear, 1.25, 0.25f,
     0},
    {"PingPongRunsBack", Loop::PingPong, TweenSettings::Forever, Ease::Type::Linear, 1.25, 0.75f, 0},
    {"PingPongBackPassMirrorsTheEase", Loop::PingPong, TweenSettings::Forever, Ease::Type::EaseInQuad, 1.25,
     0.5625f, 0},
    {"PingPongThirdPassRunsForwardAgain", Loop::PingPong, TweenSettings::Forever, Ease::Type::Linear, 2.25,
     0.25f, 0},
    {"EndlessLoopNeverCompletes", Loop::PingPong, TweenSettings::Forever, Ease::Type::Linear, 10.0, 0.0f, 0},
    {"TwoRestartPassesEndAtTheEnd", Loop::Restart, 2, Ease::Type::Linear, 3.0, 1.0f, 1},
    {"TwoPingPongPassesEndBackAtTheStart", Loop::PingPong, 2, Ease::Type::Linear, 3.0, 0.0f, 1},
    {"ThreePingPongPassesEndAtTheEnd", Loop::PingPong, 3, Ease::Type::Linear, 4.0, 1.0f, 1},
    {"NoLoopStopsAfterOnePass", Loop::None, 5, Ease::Type::Linear, 3.0, 1.0f, 1},
};

class TweenLoops : public FloatTweenFixture, public ::testing::WithParamInterface<LoopCase> {};

}  // namespace

TEST_P(TweenLoops, ValueAfterSomeSeconds) {
    const LoopCase& c = GetParam();
    Start(0.0f, 1.0f, {.time = 1.0f, .ease = c.ease, .loop = c.loop, .loopCount = c.loopCount});
    // Counted rows run past their end, so they also show that the final value holds and completion
    // is not repeated.
    world.RunSeconds(c.seconds);
    EXPECT_NEAR(Last(), c.expected, 1e-4f);
    EXPECT_EQ(completions, c.completions);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters and
// digits, without spaces.
INSTANTIATE_TEST_SUITE_P(TweenSystem, TweenLoops, ::testing::ValuesIn(kLoopCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(FloatTweenFixture, TimeScaleZeroFreezesTweensAndDelays) {
    Start(0.0f, 1.0f, {.time = 1.0f, .delay = 0.25f});
    world.Step(30);
    engine::Time::SetTimeScale(0.0f);
    // The delay used 15 of the 30 frames and the tween the other 15, so the value is held at 0.25.
    const float frozen = Last();
    world.Step(120);
    EXPECT_FLOAT_EQ(Last(), frozen);
    EXPECT_EQ(completions, 0);
    // The scale is set through a static function, not on the world, so it is put back before the
    // tween can go on.
    engine::Time::SetTimeScale(1.0f);
    // The 45 frames still owed. The 120 frozen ones counted for nothing.
    world.Step(45);
    EXPECT_FLOAT_EQ(Last(), 1.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(FloatTweenFixture, PausedWhileTheTargetIsInactive) {
    Start(0.0f, 1.0f, {.time = 1.0f});
    world.Step(30);
    object.SetActive(false);
    const std::size_t before = values.size();
    world.Step(60);
    EXPECT_EQ(values.size(), before);
    object.SetActive(true);
    // 30 frames before the pause and 29 after it make 59, one short of the end. Frames spent
    // inactive are not caught up when the object returns.
    world.Step(29);
    EXPECT_EQ(completions, 0);
    world.Step(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(FloatTweenFixture, DestroyingTheTargetStopsTheTweenSilently) {
    Start(0.0f, 1.0f, {.time = 0.5f});
    world.Step(10);
    const std::size_t before = values.size();
    world.Scene().Destroy(object);
    // Long enough to finish the remaining 20 of 30 frames, had the tween survived its target.
    world.Step(60);
    EXPECT_EQ(values.size(), before);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.RunningCount(), 0u);
}

TEST_F(FloatTweenFixture, DestroyingTheListenerStopsTheTweenSilently) {
    // The listener sits on an object of its own, so the tween's target stays alive and only the
    // loss of the listener can end the tween.
    auto& listener = world.Scene().CreateObject("listener").AddComponent<engine::Component>();
    Start(0.0f, 1.0f, {.time = 0.5f, .listener = listener});
    world.Step(10);
    const std::size_t before = values.size();
    world.Scene().Destroy(listener);
    world.Step(60);
    EXPECT_EQ(values.size(), before);
    EXPECT_EQ(completions, 0);
}

TEST_F(FloatTweenFixture, StopAllStopsOnlyTheTweensOfThatObject) {
    SceneObject& other = world.Scene().CreateObject("other");
    float otherValue = 0.0f;
    Start(0.0f, 1.0f, {.time = 1.0f});
    Start(0.0f, 1.0f, {.time = 1.0f});
    // Goes around Start so that this tween's values and completion stay out of the fixture's
    // records, which must show only the two stopped tweens.
    tweens.Value(other, 0.0f, 1.0f, [&](float v) { otherValue = v; }, {.time = 1.0f});
    world.Step(10);
    EXPECT_EQ(tweens.RunningCount(object), 2u);
    tweens.StopAll(object);
    EXPECT_EQ(tweens.RunningCount(object), 0u);
    const std::size_t before = values.size();
    world.Step(60);
    EXPECT_EQ(values.size(), before);
    EXPECT_EQ(completions, 0);
    // The other object's tween has had 70 frames and needs 60, so it ran to its end untouched.
    EXPECT_FLOAT_EQ(otherValue, 1.0f);
}

TEST_F(FloatTweenFixture, StopEndsOneTweenWithoutCompletion) {
    auto handle = Start(0.0f, 1.0f, {.time = 1.0f});
    world.Step(10);
    EXPECT_TRUE(tweens.IsRunning(handle));
    tweens.Stop(handle);
    // The handle may still be queried after its tween has been stopped; it then reports not
    // running.
    EXPECT_FALSE(tweens.IsRunning(handle));
    world.Step(60);
    EXPECT_EQ(completions, 0);
}

TEST_F(FloatTweenFixture, ACompletionMayStartTheNextTween) {
    int legs = 0;
    // Captures `next` and `legs` by reference, so both have to outlive the steps below.
    // Completions 1 and 2 each start another tween and completion 3 starts none, which makes three
    // legs of half a second.
    std::function<void()> next = [&] {
        if (++legs < 3) tweens.Value(object, 0.0f, 1.0f, [](float) {}, {.time = 0.5f, .onComplete = next});
    };
    tweens.Value(object, 0.0f, 1.0f, [](float) {}, {.time = 0.5f, .onComplete = next});
    world.RunSeconds(1.0);
    // The second leg starts inside the completion at frame 30, and that frame does not count for
    // it, so it completes at frame 60.
    EXPECT_EQ(legs, 2);
    // The third leg needs 30 more frames; 0.6 seconds gives 36, enough to show that no fourth one
    // follows.
    world.RunSeconds(0.6);
    EXPECT_EQ(legs, 3);
    EXPECT_EQ(tweens.RunningCount(), 0u);
}

TEST(TweenSystem, ColourTweenRunsEveryChannel) {
    TestWorld world;
    SceneObject& object = world.Scene().CreateObject("o");
    glm::vec4 colour{0.0f};
    TweenSystem::Of(world.Scene())
        .Value(object, glm::vec4(1, 1, 1, 1), glm::vec4(0, 0.5f, 1, 0),
               [&](const glm::vec4& c) { colour = c; }, {.time = 1.0f});
    world.Step(30);
    // Each channel has its own distance to go, so one that was mixed up or skipped would show:
    // half-way, red is 0.5, green 0.75, blue stays at 1 and alpha is 0.5.
    EXPECT_NEAR(colour.r, 0.5f, 1e-4f);
    EXPECT_NEAR(colour.g, 0.75f, 1e-4f);
    EXPECT_NEAR(colour.b, 1.0f, 1e-4f);
    EXPECT_NEAR(colour.a, 0.5f, 1e-4f);
}

TEST(TweenSystem, ScaleTweenStartsFromTheScaleWhenItsDelayEnds) {
    TestWorld world;
    SceneObject& object = world.Scene().CreateObject("o");
    TweenSystem::Of(world.Scene()).ScaleTo(object, glm::vec3(3.0f), {.time = 1.0f, .delay = 0.5f});
    world.Step(10);
    // Changed during the delay, at frame 10 of 30. The tween has to take its start from this 2,
    // not from the scale at the time of the ScaleTo call.
    object.GetTransform().SetLocalScale(glm::vec3(2.0f));
    world.RunSeconds(1.0 - 10.0 / 60.0);  // half-way after the delay
    // Half-way from 2 to 3.
    EXPECT_NEAR(object.GetTransform().LocalScale().x, 2.5f, 1e-4f);
    world.RunSeconds(0.5);
    EXPECT_EQ(object.GetTransform().LocalScale(), glm::vec3(3.0f));
}

TEST(TweenSystem, MoveTweensInLocalOrWorldSpace) {
    TestWorld world;
    SceneObject& parent = world.Scene().CreateObject("parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    SceneObject& local = world.Scene().CreateObject("local", &parent.GetTransform());
    // Both children begin at world (10, 0, 0) through their parent, so the same target means
    // different paths: Local only raises y, World also brings x from 10 to 0.
    SceneObject& worldMover = world.Scene().CreateObject("world", &parent.GetTransform());
    auto& tweens = TweenSystem::Of(world.Scene());
    tweens.MoveTo(local, {0, 2, 0}, TweenSystem::Space::Local, {.time = 1.0f});
    tweens.MoveTo(worldMover, {0, 2, 0}, TweenSystem::Space::World, {.time = 1.0f});
    world.Step(30);
    EXPECT_NEAR(local.GetTransform().LocalPosition().y, 1.0f, 1e-4f);
    // World x is half-way from 10 to 0. A target taken as local would have left it at 10.
    EXPECT_NEAR(worldMover.GetTransform().Position().x, 5.0f, 1e-4f);
    world.Step(30);
    EXPECT_EQ(local.GetTransform().Position(), glm::vec3(10, 2, 0));
    EXPECT_EQ(worldMover.GetTransform().Position(), glm::vec3(0, 2, 0));
}

TEST(TweenSystem, OfAddsTheSystemToTheSceneOnce) {
    TestWorld world;
    // GetSystem only looks and adds nothing, so it gives null until Of has been called.
    EXPECT_EQ(world.Scene().GetSystem<TweenSystem>(), nullptr);
    TweenSystem& first = TweenSystem::Of(world.Scene());
    EXPECT_EQ(&TweenSystem::Of(world.Scene()), &first);
    EXPECT_EQ(world.Scene().GetSystem<TweenSystem>(), &first);
}

TEST(TweenSystem, ANewMoveReplacesTheEarlierMoveOfTheSameObjectButNotItsOtherTweens) {
    TestWorld world;
    SceneObject& object = world.Scene().CreateObject("o");
    auto& tweens = TweenSystem::Of(world.Scene());
    int firstCompletions = 0;
    float alpha = 0.0f;
    tweens.Value(object, 0.0f, 1.0f, [&](float v) { alpha = v; }, {.time = 1.0f});
    tweens.MoveTo(object, {10, 0, 0}, TweenSystem::Space::Local,
                  {.time = 1.0f, .onComplete = [&] { ++firstCompletions; }});
    world.Step(30);
    tweens.MoveTo(object, {0, 4, 0}, TweenSystem::Space::Local, {.time = 0.5f});
    // The float tween and the new move. The first move was dropped at once, not left to run out.
    EXPECT_EQ(tweens.RunningCount(object), 2u);
    world.Step(30);
    EXPECT_EQ(firstCompletions, 0);
    // Exact equality on x also shows that the replaced move, which was heading for 10, no longer
    // writes to the transform.
    EXPECT_EQ(object.GetTransform().LocalPosition(), glm::vec3(0, 4, 0));
    EXPECT_FLOAT_EQ(alpha, 1.0f);
}

TEST_F(FloatTweenFixture, AFloatDurationJustAboveAWholeNumberOfFramesEndsOnTheLastOfThem) {
    Start(0.0f, 1.0f, {.time = 0.2f});  // 0.2f is 0.20000000298…
    // Twelve frames of 1/60 make 0.2, a hair less than the duration, so a strict comparison would
    // put completion off to a thirteenth frame.
    world.Step(12);
    EXPECT_EQ(completions, 1);
}

namespace {

// Starts the scene's first tween from inside its own fixed step, as a contact handler would.
struct ContactSystem : engine::SceneSystem {
    // Null means there is nothing to do. The step clears it after starting the tween, so one
    // assignment starts exactly one tween.
    SceneObject* object = nullptr;
    float value = 0.0f;
    void FixedStep(float) override {
        if (!object) return;
        // Of adds the tween system here, while this system's own step is still running.
        TweenSystem::Of(object->GetScene())
            .Value(*object, 0.0f, 1.0f, [this](float v) { value = v; }, {.time = 0.1f});
        object = nullptr;
    }
};

}  // namespace

TEST(TweenSystem, MayBeAddedFromInsideAnotherSystemsStep) {
    TestWorld world;
    auto& contacts = world.Scene().AddSystem<ContactSystem>();
    // With the contact system that makes eight, so the tween system comes ninth. If the list's
    // storage has to grow and move at that moment, a loop over it that held on to the old storage
    // would break.
    for (int i = 0; i < 7; ++i) world.Scene().AddSystem<engine::SceneSystem>();  // eight: a full list
    contacts.object = &world.Scene().CreateObject("o");
    world.RunSeconds(0.5);
    // The tween lasts 0.1 seconds, so reaching 1 within the half second proves that the system
    // added in mid-step is itself being stepped.
    EXPECT_FLOAT_EQ(contacts.value, 1.0f);
}
