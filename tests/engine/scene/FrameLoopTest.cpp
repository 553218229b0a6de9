/*
 * Checks how frame times of uneven length become whole fixed ticks, and how input and drawing fit
 * around them. The first test feeds frame times straight to FrameLoop::TicksFor, which passes the
 * unused rest on through `carried`. The second runs a real loop over a scene, with PressThenRun
 * supplying input and frame times and SpaceWatcher counting what the ticks saw.
 */
#include "engine/scene/FrameLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using engine::FrameLoop;

namespace {

TEST(FrameLoop, FramesRunTheTicksTheirTimeAsksCarryTheRestAndDropABacklogPastTheCap) {
    struct Case {
        const char* name;
        std::vector<double> frames;
        int cap;
        std::vector<int> ticks;
    };
    const double t = FrameLoop::Tick;
    // With a tick of 1/60 s, a 144 fps frame is worth about 0.417 tick. The sums run 0.417, 0.833,
    // 1.25 (one tick, 0.25 kept), 0.667 and 1.083 (one tick), hence 0, 0, 1, 0, 1.
    const Case cases[] = {
        {"a tick a frame", {t, t, t}, 6, {1, 1, 1}},
        {"two ticks a frame at 30 fps", {2 * t, 2 * t}, 6, {2, 2}},
        {"144 fps carries the rest",
         {1.0 / 144, 1.0 / 144, 1.0 / 144, 1.0 / 144, 1.0 / 144},
         6,
         {0, 0, 1, 0, 1}},
        {"a stall past the cap drops the backlog", {20 * t, 0.5 * t, 0.5 * t}, 6, {6, 0, 1}},
        {"no cap for a clock that never stalls", {20 * t}, FrameLoop::Unlimited, {20}},
        {"time that goes back or is not a number runs nothing", {-1.0, std::nan(""), t}, 6, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at zero for each case and then lives across its frames; a NaN let into it would
        // spoil every later sum.
        double carried = 0.0;
        std::vector<int> ticks;
        for (double f : c.frames) ticks.push_back(FrameLoop::TicksFor(f, carried, c.cap));
        EXPECT_EQ(ticks, c.ticks);
    }
}

// Counts the ticks that saw the space key go down.
class SpaceWatcher : public engine::Component {
public:
    int seen = 0;

protected:
    void OnUpdate() override {
        if (engine::Input::KeyPressed(engine::Key::Space)) ++seen;
    }
};

// Presses space on the first frame, which is too short for a tick; then runs two ticks a frame.
class PressThenRun final : public FrameLoop::Runner {
public:
    // Relies on the loop calling Input first, since that is where `frame_` becomes 1 for the short
    // frame.
    double FrameSeconds() override { return frame_ == 1 ? FrameLoop::Tick / 4 : 2 * FrameLoop::Tick; }
    void Input() override {
        if (++frame_ == 1) engine::Input::FeedKeyDown(engine::Key::Space);
    }
    void Present(double alpha) override { alphas.push_back(alpha); }
    std::vector<double> alphas;

private:
    int frame_ = 0;
};

TEST(FrameLoop, AKeyPressedInAFrameWithoutATickReachesTheNextTickOnce) {
    engine::Time::Reset();
    engine::Input::Reset();
    {
        engine::Scene scene;
        auto& watcher = scene.CreateObject("watcher").AddComponent<SpaceWatcher>();
        FrameLoop loop(scene, 6);
        PressThenRun runner;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(loop.Frame(runner));
        // The frames bring 0.25, 2 and 2 ticks of time, so they run 0, 2 and 2 ticks and a quarter
        // is left over after each.
        EXPECT_EQ(loop.Ticks(), 4);
        // The press has to outlast the frame without a tick, yet be gone by the second tick of the
        // next frame.
        EXPECT_EQ(watcher.seen, 1);
        ASSERT_EQ(runner.alphas.size(), 3u);
        EXPECT_NEAR(runner.alphas[0], 0.25, 1e-9) << "drawing knows how far into the next tick it is";
        EXPECT_NEAR(runner.alphas[2], 0.25, 1e-9);
        EXPECT_NEAR(engine::Time::GameTime(), 4 * FrameLoop::Tick, 1e-9);
    }
    // Input and Time are shared by the whole process. The block above ends the scene before they
    // are reset for the next test.
    engine::Input::Reset();
    engine::Time::Reset();
}

}  // namespace
