/*
 * Holds PCM samples in one of two vectors and answers questions about them. Both constructors pass
 * the sample count to `Validate`, which settles the rate, channels and frame count, and only then
 * trim and keep the samples. `Duration` and `Sample` rely on those settled values.
 */
#include "engine/audio/SoundClip.h"

#include "engine/app/Log.h"

namespace engine {

SoundClip::SoundClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), format_(Format::Float32) {
    if (!Validate(samples.size())) return;
    // Seven stereo samples give 3 frames, so the vector is cut to 6 and `Sample` finds every
    // channel of every frame.
    samples.resize(frames_ * static_cast<std::size_t>(channels_));
    floats_ = std::move(samples);
}

SoundClip::SoundClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), format_(Format::Int16) {
    if (!Validate(samples.size())) return;
    samples.resize(frames_ * static_cast<std::size_t>(channels_));
    ints_ = std::move(samples);
}

bool SoundClip::Validate(std::size_t sampleCount) {
    if (sampleRate_ < 1 || channels_ < 1 || channels_ > 8) {
        Log::Error("SoundClip \"" + name_ + "\": sample rate " + std::to_string(sampleRate_) + " and " +
                   std::to_string(channels_) + " channels cannot be played; the clip is left empty");
        // Rate 0 is what makes `Duration` answer 0; a usable rate is kept when only the channel
        // count is bad.
        sampleRate_ = sampleRate_ < 1 ? 0 : sampleRate_;
        channels_ = 1;
        frames_ = 0;
        return false;
    }
    frames_ = sampleCount / static_cast<std::size_t>(channels_);
    if (sampleCount % static_cast<std::size_t>(channels_) != 0)
        Log::Error("SoundClip \"" + name_ + "\": " + std::to_string(sampleCount) +
                   " samples is not a whole number of " + std::to_string(channels_) +
                   "-channel frames; the last partial frame is dropped");
    return true;
}

double SoundClip::Duration() const {
    return sampleRate_ > 0 ? static_cast<double>(frames_) / sampleRate_ : 0.0;
}

float SoundClip::Sample(std::size_t frame, int channel) const {
    if (frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
    const std::size_t i = frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel);
    // Dividing by 32768 maps −32768 to exactly −1 and 32767 to just under 1.
    return format_ == Format::Float32 ? floats_[i] : static_cast<float>(ints_[i]) / 32768.0f;
}

}  // namespace engine
