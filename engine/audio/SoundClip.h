#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A sound held in memory as PCM: interleaved frames of `Channels()` samples at
/// `SampleRate()`, stored as 32-bit floats (−1…1) or signed 16-bit integers.
/// Clips are immutable once made and shared between sources through `SoundClipPtr`.
class SoundClip {
public:
    enum class Format { Float32, Int16 };

    /// An empty clip (no frames, duration 0).
    SoundClip() = default;
    /// A rate below 1 or a channel count outside 1…8 leaves the clip empty, with an error in the
    /// log; samples past the last whole frame are dropped.
    SoundClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    SoundClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    Format SampleFormat() const { return format_; }
    std::size_t FrameCount() const { return frames_; }
    /// Seconds; 0 for an empty clip.
    double Duration() const;
    bool IsEmpty() const { return frames_ == 0; }

    /// The stored samples of the clip's own format; the other one is empty.
    const std::vector<float>& FloatSamples() const { return floats_; }
    const std::vector<std::int16_t>& Int16Samples() const { return ints_; }
    /// One sample as a float in −1…1, whatever the stored format; 0 outside the clip.
    float Sample(std::size_t frame, int channel) const;

private:
    bool Validate(std::size_t sampleCount);

    std::string name_;
    int sampleRate_ = 0;
    int channels_ = 1;
    Format format_ = Format::Float32;
    std::size_t frames_ = 0;
    std::vector<float> floats_;
    std::vector<std::int16_t> ints_;
};

using SoundClipPtr = std::shared_ptr<const SoundClip>;

}  // namespace engine
