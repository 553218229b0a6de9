/*
 * Starts coroutines on components and steps a world by hand, in frames of 1/60 s, to check in
 * which frame a routine resumes, ends or is stopped. A test adds a Runner or Asker to an object
 * and starts a routine, which runs at once up to its first wait; world.Step then resumes it when
 * that wait is over. Routines report through their component's vectors or through a counter passed
 * by pointer. A component is freed in the frame after its object is destroyed, so checks made
 * later than that may touch only the scene and the test's own locals.
 */
#include "engine/routines/Routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/routines/Await.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "tests/support/TestWorld.h"

using engine::Component;
using engine::Routine;
using tovira::testing::TestWorld;

namespace {

struct Runner : Component {
    std::vector<std::string> log;
    Routine WaitThenMark(double seconds, std::string mark) {
        co_await engine::WaitSeconds(seconds);
        log.push_back(mark);
    }
    Routine Child() {
        log.push_back("child-start");
        co_await engine::NextFrame();
        log.push_back("child-end");
    }
    Routine Parent() {
        log.push_back("parent-start");
        co_await Child();
        log.push_back("parent-end");
    }
    Routine Forever(int* ticks) {
        while (true) {
            // Counting before the wait makes the start itself worth 1, and each resumed frame adds
            // one more: a start and three frames give 4.
            ++*ticks;
            co_await engine::NextFrame();
        }
    }
};

}  // namespace

TEST(Routine, WaitSecondsResumesOnTheFrameTheTimeIsReached) {
    TestWorld world;
    auto& r = world.Scene().CreateObject("o").AddComponent<Runner>();
    r.StartRoutine(r.WaitThenMark(0.5, "done"));
    world.Step(29);
    EXPECT_TRUE(r.log.empty());
    world.Step(1);  // 30 frames of 1/60 s make exactly 0.5 s
    EXPECT_EQ(r.log, std::vector<std::string>{"done"});
}

TEST(Routine, FloatWaitsDoNotSlipAFrame) {
    TestWorld world;
    auto& r = world.Scene().CreateObject("o").AddComponent<Runner>();
    // Six frames make 0.1 s, a hair less than 0.1f widened to double, so a bare comparison of the
    // two would resume on the seventh frame.
    r.StartRoutine(r.WaitThenMark(0.1f, "done"));  // 0.1f is 0.100000001…
    world.Step(5);
    EXPECT_TRUE(r.log.empty());
    world.Step(1);
    EXPECT_EQ(r.log, std::vector<std::string>{"done"});
}

TEST(Routine, TimeScaleZeroFreezesGameTimeWaitsButNotRealTimeWaits) {
    TestWorld world;
    auto& r = world.Scene().CreateObject("o").AddComponent<Runner>();
    r.StartRoutine(r.WaitThenMark(0.1, "game"));
    // The component comes in as a parameter, not a capture: parameters are kept in the coroutine
    // frame, while captures live in the lambda object, which is gone once this statement ends.
    r.StartRoutine([](Runner& self) -> Routine {
        co_await engine::WaitRealSeconds(0.1);
        self.log.push_back("real");
    }(r));
    engine::Time::SetTimeScale(0.0f);
    world.Step(60);
    EXPECT_EQ(r.log, std::vector<std::string>{"real"});
    engine::Time::SetTimeScale(1.0f);
    // Seven frames give about 0.117 s of game time, past the 0.1 s asked for. The 60 frozen frames
    // before them added nothing to it.
    world.Step(7);
    EXPECT_EQ(r.log, (std::vector<std::string>{"real", "game"}));
}

TEST(Routine, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
    TestWorld world;
    auto& r = world.Scene().CreateObject("o").AddComponent<Runner>();
    r.StartRoutine(r.Parent());
    EXPECT_EQ(r.log, (std::vector<std::string>{"parent-start", "child-start"}));
    // One frame is enough for both entries: the parent goes on in the same frame in which its
    // child ends.
    world.Step();
    EXPECT_EQ(r.log, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end"}));
}

TEST(Routine, WaitUntilResumesInTheFirstFrameItsConditionHolds) {
    TestWorld world;
    auto& r = world.Scene().CreateObject("o").AddComponent<Runner>();
    bool go = false;
    r.StartRoutine([](Runner& self, bool& flag) -> Routine {
        // The condition refers to the test's own `go` through the reference parameter, so setting
        // `go` between two frames is seen at the next check.
        co_await engine::WaitUntil([&flag] { return flag; });
        self.log.push_back("went");
    }(r, go));
    world.Step(5);
    EXPECT_TRUE(r.log.empty());
    go = true;
    world.Step();
    EXPECT_EQ(r.log, std::vector<std::string>{"went"});
}

TEST(Routine, StoppedWithTheirObjectWhetherDestroyedOrDeactivated) {
    struct Case {
        const char* name;
        void (*end)(engine::SceneObject&);
    };
    // Each case gets the object "o", whose parent is "p". The last one leaves "o" itself active
    // and switches off only the parent above it.
    const Case cases[] = {
        {"destroyed", [](engine::SceneObject& o) { engine::Destroy(o); }},
        {"deactivated", [](engine::SceneObject& o) { o.SetActive(false); }},
        {"parent deactivated",
         [](engine::SceneObject& o) { o.GetTransform().Parent()->Owner().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world;
        auto& parent = world.Scene().CreateObject("p");
        auto& o = world.Scene().CreateObject("o", &parent.GetTransform());
        auto& r = o.AddComponent<Runner>();
        engine::Ref<engine::SceneObject> alive(o);  // `o` is freed once destroyed
        int ticks = 0;
        auto handle = r.StartRoutine(r.Forever(&ticks));
        world.Step(3);
        // One tick from the start plus one for each of the three frames.
        EXPECT_EQ(ticks, 4);
        c.end(o);
        world.Step(3);
        EXPECT_EQ(ticks, 4);
        EXPECT_EQ(world.Scene().Routines().RunningCount(), 0u);
        // Empty in the destroyed case, where `r` and `o` no longer exist and must not be touched.
        if (alive) {
            EXPECT_FALSE(r.IsRoutineRunning(handle));
            // The two calls undo both kinds of deactivation; in either case one of them sets a
            // state that already holds.
            o.SetActive(true);
            parent.SetActive(true);
            world.Step(3);
            EXPECT_EQ(ticks, 4) << "a stopped routine stays stopped when the object comes back";
        }
    }
}

TEST(Routine, StopRoutineStopsOnlyThatOneAndDisablingTheComponentDoesNot) {
    TestWorld world;
    auto& r = world.Scene().CreateObject("o").AddComponent<Runner>();
    int a = 0, b = 0;
    auto ha = r.StartRoutine(r.Forever(&a));
    r.StartRoutine(r.Forever(&b));
    // Stopped before any frame has run, so `a` keeps the 1 from its start, while `b` goes on to 1
    // + 2 = 3 although its component is disabled.
    r.StopRoutine(ha);
    r.SetEnabled(false);
    world.Step(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
}

TEST(Routine, RoutineThatDestroysItsOwnObjectEndsCleanly) {
    TestWorld world;
    auto& o = world.Scene().CreateObject("o");
    auto& r = o.AddComponent<Runner>();
    r.StartRoutine([](Runner& self) -> Routine {
        co_await engine::NextFrame();
        engine::Destroy(self.Owner());
        self.log.push_back("after-destroy");  // the frame is still valid until it suspends
        co_await engine::NextFrame();
        self.log.push_back("never");
    }(r));
    world.Step(3);
    // The frames have freed `o` and `r`, so the scene is the one left to ask.
    EXPECT_EQ(world.Scene().ObjectCount(), 0u);
}

TEST(Routine, StartOnInactiveObjectIsRefused) {
    TestWorld world;
    auto& o = world.Scene().CreateObject("o");
    auto& r = o.AddComponent<Runner>();
    o.SetActive(false);
    int ticks = 0;
    // Calling Forever only makes the coroutine; its body first runs when StartRoutine accepts it.
    // A refusal therefore leaves `ticks` at 0, and the handle returned tests false.
    EXPECT_FALSE(r.StartRoutine(r.Forever(&ticks)));
    EXPECT_EQ(ticks, 0);
}

namespace {

// A request answered later through a completion, as the services answer.
struct Replier {
    // Holds one completion at a time: the next Ask replaces it.
    std::function<void(int)> pending;
    void Ask(std::function<void(int)> done) { pending = std::move(done); }
};

struct Asker : Component {
    // Not owned, and must be set before AskTwice starts, because the first request goes out during
    // the start.
    Replier* replier = nullptr;
    std::vector<int> got;
    // The second request is made only after the first reply has been stored, so `got` keeps the
    // replies in the order asked.
    Routine AskTwice() {
        for (int i = 0; i < 2; ++i)
            got.push_back(co_await engine::Await<int>([this](auto done) { replier->Ask(std::move(done)); }));
    }
};

}  // namespace

TEST(Routine, AnAwaitedReplyResumesTheRoutineWithItsValueAndAStoppedRoutineDropsIt) {
    TestWorld world;
    Replier replier;
    auto& asker = world.Scene().CreateObject("o").AddComponent<Asker>();
    asker.replier = &replier;
    asker.StartRoutine(asker.AskTwice());
    world.Step(5);
    EXPECT_TRUE(asker.got.empty()) << "no reply yet";
    replier.pending(7);
    world.Step();
    EXPECT_EQ(asker.got, std::vector<int>{7});
    ASSERT_TRUE(replier.pending) << "the second request went out";

    // The completion held by `replier` outlives the component and its coroutine, which this frame
    // frees.
    engine::Destroy(asker.Owner());
    world.Step();
    replier.pending(8);  // the routine is gone: the reply has nowhere to go, and must not crash
    world.Step();
}
