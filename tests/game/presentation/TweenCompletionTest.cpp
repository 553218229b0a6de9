// What every tween of the family does once it has played, and what it does without anything
// to animate, checked once over the whole family.
#include "game/presentation/TweenCompletion.h"

#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
#include "game/presentation/RippleAnimation.h"
#include "game/presentation/TweenAlpha.h"
#include "game/presentation/TweenColor.h"
#include "game/presentation/TweenScale.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using tovira::RippleAnimation;
using tovira::TweenAlpha;
using tovira::TweenColor;
using tovira::TweenScale;
using tovira::testing::TestWorld;

namespace {

// How each tween is given something to animate, started for a number of seconds, and asked
// whether it is busy; `startFrames` is how many frames it waits before its tween begins.
template <class Tween>
struct Family;

template <>
struct Family<TweenAlpha> {
    static constexpr int startFrames = 0;
    static void AddTarget(SceneObject& o) { o.AddComponent<engine::Image>(); }
    static void Start(TweenAlpha& t, float seconds) { t.Run(1, 0, seconds, 0, 0); }
    static bool Busy(const TweenAlpha& t) { return t.IsBusy(); }
};

template <>
struct Family<TweenColor> {
    static constexpr int startFrames = 0;
    static void AddTarget(SceneObject& o) { o.AddComponent<engine::Image>(); }
    static void Start(TweenColor& t, float seconds) { t.Run(seconds, 0, 0); }
    static bool Busy(const TweenColor& t) { return t.IsBusy(); }
};

template <>
struct Family<RippleAnimation> {
    static constexpr int startFrames = 0;
    static void AddTarget(SceneObject& o) { o.AddComponent<engine::SpriteRenderer>(); }
    static void Start(RippleAnimation& t, float seconds) { t.Run(seconds, 0, 0); }
    static bool Busy(const RippleAnimation& t) { return t.IsBusy(); }
};

// Scales its own transform, so it always has a target.
template <>
struct Family<TweenScale> {
    static constexpr int startFrames = 1;
    static void AddTarget(SceneObject&) {}
    static void Start(TweenScale& t, float seconds) {
        t.scaleX = t.scaleY = t.scaleZ = 2.0f;
        t.time = seconds;
        t.StartTween(0, nullptr);
    }
    static bool Busy(const TweenScale& t) { return t.isBusy; }
};

template <class Tween>
struct TweenCompletionTest : ::testing::Test {
    using F = Family<Tween>;
    static constexpr float Seconds = 0.5f;

    TestWorld world;

    // Components are added to an inactive object so that they are configured before activation.
    SceneObject& Inactive(const char* name) {
        SceneObject& o = world.Scene().CreateObject(name);
        o.SetActive(false);
        return o;
    }
    Tween& AddTween(SceneObject& o, float wait, bool activeOff, bool destroy) {
        F::AddTarget(o);
        auto& tween = o.AddComponent<Tween>();
        tween.wait = wait;
        tween.completeActiveOff = activeOff;
        tween.completeDestroy = destroy;
        return tween;
    }
    // Starts the tween and runs the world until its last frame has played.
    void PlayThrough(SceneObject& o, Tween& tween) {
        o.SetActive(true);
        F::Start(tween, Seconds);
        world.Step(F::startFrames);
        world.RunSeconds(Seconds);
    }
    std::size_t Running(SceneObject& o) { return engine::TweenSystem::Of(world.Scene()).RunningCount(o); }
};

template <class Tween>
using TweenWithoutTargetTest = TweenCompletionTest<Tween>;

using Family4 = ::testing::Types<TweenAlpha, TweenColor, TweenScale, RippleAnimation>;
using NeedsTarget = ::testing::Types<TweenAlpha, TweenColor, RippleAnimation>;
TYPED_TEST_SUITE(TweenCompletionTest, Family4);
TYPED_TEST_SUITE(TweenWithoutTargetTest, NeedsTarget);

struct Completion {
    const char* name;
    float wait;
    bool activeOff;
    bool destroy;
};

const Completion Completions[] = {
    {"deactivate at once", 0.0f, true, false},       {"deactivate after a wait", 0.5f, true, false},
    {"destroy at once", 0.0f, false, true},          {"destroy after a wait", 0.5f, false, true},
    {"neither: stays as it is", 0.5f, false, false},
};

}  // namespace

TYPED_TEST(TweenCompletionTest, WaitsThenDeactivatesOrDestroysAndOnlyThenIsNoLongerBusy) {
    for (const Completion& c : Completions) {
        SCOPED_TRACE(c.name);
        SceneObject& object = this->Inactive(c.name);
        engine::Ref<SceneObject> ref(object);
        auto& tween = this->AddTween(object, c.wait, c.activeOff, c.destroy);
        this->PlayThrough(object, tween);
        if (c.wait > 0.0f) {
            // Played, and waiting: nothing has happened to the object yet.
            EXPECT_EQ(this->Running(object), 0u);
            EXPECT_TRUE(ref);
            EXPECT_TRUE(object.ActiveSelf());
            EXPECT_TRUE(TestFixture::F::Busy(tween));
            this->world.RunSeconds(c.wait);
        }
        EXPECT_EQ(static_cast<bool>(ref), !c.destroy);
        if (!ref) continue;
        EXPECT_EQ(object.ActiveSelf(), !c.activeOff);
        EXPECT_FALSE(TestFixture::F::Busy(tween));
    }
}

TYPED_TEST(TweenCompletionTest, DestroyingTheComponentDestroysItsObjectAndStopsItsTweens) {
    SceneObject& object = this->Inactive("tweened");
    engine::Ref<SceneObject> ref(object);
    auto& tween = this->AddTween(object, 0.0f, false, false);
    object.SetActive(true);
    TestFixture::F::Start(tween, 1.0f);
    this->world.Step(TestFixture::F::startFrames);
    EXPECT_EQ(this->Running(object), 1u);
    this->world.Scene().Destroy(tween);
    this->world.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine::TweenSystem::Of(this->world.Scene()).RunningCount(), 0u);
}

// Nothing to animate: neither playing on activation nor a run starts anything, and so the
// completion (here: deactivate) never comes either.
TYPED_TEST(TweenWithoutTargetTest, NeverRunsNorBecomesBusy) {
    SceneObject& object = this->Inactive("bare");
    auto& tween = object.AddComponent<TypeParam>();
    tween.playOnAwake = true;
    tween.completeActiveOff = true;
    object.SetActive(true);
    EXPECT_FALSE(TestFixture::F::Busy(tween));
    TestFixture::F::Start(tween, 0.1f);
    this->world.RunSeconds(0.5);
    EXPECT_FALSE(TestFixture::F::Busy(tween));
    EXPECT_EQ(engine::TweenSystem::Of(this->world.Scene()).RunningCount(), 0u);
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_EQ(object.GetTransform().LocalScale(), glm::vec3(1.0f));
}
