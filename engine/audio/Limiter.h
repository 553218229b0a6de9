#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

/// The master bus's limiter: a gain that drops at once when a sample would pass the ceiling
/// and comes back slowly (the release), so that stacked sounds never reach full scale and a
/// single loud moment does not pump the music around it. Works on interleaved 16-bit frames,
/// in place; one instance per stream, used from the audio thread only.
class Limiter {
public:
    /// `ceiling` in full scale (0…1]; `releaseSeconds` to come back from a gain of 0 to 1.
    Limiter(int sampleRate, int channels, float ceiling = 0.89f, float releaseSeconds = 0.25f);

    void Process(std::int16_t* samples, std::size_t count);

    /// The gain now (1 when nothing has been limited lately).
    float Gain() const { return gain_; }
    float Ceiling() const { return ceiling_; }

private:
    int channels_;
    float ceiling_;
    float releasePerFrame_;
    float gain_ = 1.0f;
};

}  // namespace engine
