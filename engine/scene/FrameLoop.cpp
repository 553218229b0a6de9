#include "engine/scene/FrameLoop.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

// Clocks sum frame lengths that are not multiples of a tick in binary (1/60, 1/144): a
// microsecond short of a tick is taken as a tick, so 60 frames of 1/60 s are 60 ticks.
constexpr double Slack = 1e-6;

}  // namespace

FrameLoop::FrameLoop(Scene& scene, int maxTicksPerFrame)
    : scene_(scene), maxTicksPerFrame_(maxTicksPerFrame) {}

int FrameLoop::TicksFor(double seconds, double& carried, int maxTicksPerFrame) {
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    carried += seconds;
    const double owed = std::floor((carried + Slack) / Tick);
    if (maxTicksPerFrame != Unlimited && owed > maxTicksPerFrame) {
        carried = 0.0;
        return maxTicksPerFrame;
    }
    carried = std::max(0.0, carried - owed * Tick);
    return static_cast<int>(owed);
}

bool FrameLoop::Frame(Runner& runner) {
    runner.Input();
    const int ticks = TicksFor(runner.FrameSeconds(), carried_, maxTicksPerFrame_);
    for (int i = 0; i < ticks; ++i) {
        if (!runner.BeforeTick(Time::RealTime() + Tick)) return false;
        scene_.Step(Tick);
        ++ticks_;
        Input::BeginFrame();
        runner.AfterTick();
        if (runner.Finished()) return false;
    }
    runner.Present(Alpha());
    return true;
}

}  // namespace engine
