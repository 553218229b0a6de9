/*
 * Moves the shared static clock on by one frame: totals are summed as doubles, while the frame's
 * own lengths are narrowed to float, and a negative length counts as 0.
 */
#include "engine/time/Time.h"

namespace engine {

void Time::BeginFrame(double realSeconds) {
    if (realSeconds < 0.0) realSeconds = 0.0;
    ++frameCount_;
    realFrameTime_ = static_cast<float>(realSeconds);
    realTime_ += realSeconds;
    const double scaled = realSeconds * timeScale_;
    frameTime_ = static_cast<float>(scaled);
    gameTime_ += scaled;
}

void Time::Reset() {
    frameTime_ = 0.0f;
    realFrameTime_ = 0.0f;
    gameTime_ = 0.0;
    realTime_ = 0.0;
    timeScale_ = 1.0f;
    frameCount_ = 0;
}

}  // namespace engine
