#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

Limiter::Limiter(int sampleRate, int channels, float ceiling, float releaseSeconds)
    : channels_(std::max(1, channels)),
      ceiling_(std::clamp(ceiling, 0.01f, 1.0f)),
      releasePerFrame_(1.0f /
                       (std::max(0.001f, releaseSeconds) * static_cast<float>(std::max(1, sampleRate)))) {}

void Limiter::Process(std::int16_t* samples, std::size_t count) {
    constexpr float FullScale = 32768.0f;
    // Below the top code, so that the loudest sample kept is never at full scale.
    const float limit = std::floor(std::min(ceiling_ * FullScale, 32766.0f));
    const auto channels = static_cast<std::size_t>(channels_);
    for (std::size_t frame = 0; frame + channels <= count; frame += channels) {
        float peak = 0.0f;
        for (std::size_t c = 0; c < channels; ++c)
            peak = std::max(peak, std::abs(static_cast<float>(samples[frame + c])));
        // Recover towards 1 first, then take exactly what this frame needs: no sample passes.
        gain_ = std::min(1.0f, gain_ + releasePerFrame_);
        if (peak * gain_ > limit) gain_ = limit / peak;
        for (std::size_t c = 0; c < channels; ++c)
            samples[frame + c] =
                static_cast<std::int16_t>(std::lround(static_cast<float>(samples[frame + c]) * gain_));
    }
}

}  // namespace engine
