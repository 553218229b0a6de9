#pragma once

#include <cstdint>

namespace engine {

class Scene;

/// The one frame loop of every runner (headless, screenshot, window, replay): they differ
/// in their clock and their output only.
///
/// One frame (`Frame`):
///   the runner's input for the frame (`Runner::Input`: window events)
///   → as many fixed ticks of `Tick` seconds as the clock's time asks, each:
///     `Runner::BeforeTick` (scripted input up to the tick's end) → `Scene::Step(Tick)`
///     → the input's per-frame edges cleared → `Runner::AfterTick`
///   → `Runner::Present` (drawing, which alone may interpolate by `Alpha`).
/// Everything that decides what happens runs in the ticks, so the same inputs at the same
/// ticks play the same whatever the frame rate. A frame runs 0, 1 or more ticks; what is
/// left of the clock's time is carried to the next frame. Input fed between ticks waits for
/// the next tick, so a frame that runs no tick loses no key press.
class FrameLoop {
public:
    static constexpr double Tick = 1.0 / 60.0;
    /// No limit on the ticks of one frame: for clocks that never stall (headless).
    static constexpr int Unlimited = 0;

    class Runner {
    public:
        virtual ~Runner() = default;
        /// Seconds since the last frame, as the runner's clock says (0 holds the play).
        virtual double FrameSeconds() = 0;
        virtual void Input() {}
        /// Returns false to stop the run (a broken input script) before the tick runs.
        virtual bool BeforeTick(double tickEndRealTime) {
            (void)tickEndRealTime;
            return true;
        }
        virtual void AfterTick() {}
        /// The run is over: checked after every tick; the frame stops there.
        virtual bool Finished() const { return false; }
        /// `alpha`: the part of a tick the clock is past the last tick, in [0, 1).
        virtual void Present(double alpha) { (void)alpha; }
    };

    /// `maxTicksPerFrame`: a frame further behind than this drops the backlog, so that a
    /// stall slows the play down instead of making every later frame catch up.
    FrameLoop(Scene& scene, int maxTicksPerFrame);

    void SetMaxTicksPerFrame(int ticks) { maxTicksPerFrame_ = ticks; }

    /// Runs one frame. Returns false when the runner stopped the run or has finished.
    bool Frame(Runner& runner);

    /// Ticks run since the loop was made.
    std::int64_t Ticks() const { return ticks_; }
    /// How far the clock is into the next tick, from 0 to 1.
    double Alpha() const { return carried_ / Tick; }
    /// How many ticks the clock's `seconds` give with `carried` seconds already owed, and
    /// what is carried on; the loop's arithmetic, shared with its tests.
    static int TicksFor(double seconds, double& carried, int maxTicksPerFrame);

private:
    Scene& scene_;
    int maxTicksPerFrame_;
    double carried_ = 0.0;
    std::int64_t ticks_ = 0;
};

}  // namespace engine
