#pragma once

#include <cstdint>

namespace engine {

/// The frame clock, read once per frame by the loop and shared by everything in it.
/// Game time is scaled by the time scale (0 freezes the play, its waits, tweens and fades);
/// real time is not.
class Time {
public:
    /// Length of one physics step, in game seconds.
    static constexpr float FixedStep = 0.02f;

    /// Scaled length of the current frame.
    static float FrameTime() { return frameTime_; }
    /// Unscaled length of the current frame.
    static float RealFrameTime() { return realFrameTime_; }
    /// Scaled seconds since the loop started.
    static double GameTime() { return gameTime_; }
    /// Real seconds since the loop started.
    static double RealTime() { return realTime_; }
    static float TimeScale() { return timeScale_; }
    /// Negative scales are taken as 0.
    static void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    /// Frames begun since the loop started; the first frame is 1.
    static std::uint64_t FrameCount() { return frameCount_; }

    /// Starts a frame that lasted `realSeconds` of real time. Called by the frame loop only.
    static void BeginFrame(double realSeconds);
    /// Back to the state before the first frame (for a new run or a test).
    static void Reset();

private:
    static inline float frameTime_ = 0.0f;
    static inline float realFrameTime_ = 0.0f;
    static inline double gameTime_ = 0.0;
    static inline double realTime_ = 0.0;
    static inline float timeScale_ = 1.0f;
    static inline std::uint64_t frameCount_ = 0;
};

}  // namespace engine
