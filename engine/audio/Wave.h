#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/audio/Envelope.h"
#include "engine/audio/SoundClip.h"

namespace engine {

/// A mono sound being made in code: float samples at a sample rate. The synthesiser makes
/// waves (`Synth`, `NoteSequence`); the operations here shape, filter and combine them, each
/// changing the wave in place and returning it so that they chain:
///
///     auto clip = Synth::Sweep(Synth::Waveform::Square, 880, 440, 0.2)
///                     .Shape({0.005f, 0.05f, 0.6f, 0.1f}).LowPass(3000).Normalise(0.8f).ToClip("hit");
///
/// Waves of different rates are never combined (an error is logged and nothing is added).
class Wave {
public:
    static constexpr int DefaultRate = 44100;

    explicit Wave(int rate = DefaultRate, std::vector<float> samples = {});
    static Wave Silence(double seconds, int rate = DefaultRate);

    int Rate() const { return rate_; }
    std::size_t Size() const { return samples_.size(); }
    bool IsEmpty() const { return samples_.empty(); }
    double Duration() const { return static_cast<double>(samples_.size()) / rate_; }
    const std::vector<float>& Samples() const { return samples_; }
    std::vector<float>& Samples() { return samples_; }
    float operator[](std::size_t i) const { return samples_[i]; }
    /// The largest absolute sample.
    float Peak() const;
    /// Frames in `seconds` at this rate, rounded.
    std::size_t Frames(double seconds) const;

    Wave& Gain(float gain);
    /// Shapes the loudness with `envelope` over the whole wave: the note is let go so that the
    /// release ends on the last sample. Attack and release are shortened in proportion when
    /// together they are longer than the wave.
    Wave& Shape(const Envelope& envelope);
    /// Raised-cosine fades at the start or the end.
    Wave& FadeIn(double seconds);
    Wave& FadeOut(double seconds);

    /// Second-order filters; `q` 0.707 is the flattest, higher rings at `hz`.
    Wave& LowPass(float hz, float q = 0.7071f);
    Wave& HighPass(float hz, float q = 0.7071f);
    Wave& BandPass(float hz, float q = 1.0f);
    /// Adds `repeats` copies, each `delay` seconds after the last and `feedback` times as loud;
    /// the wave grows to hold them.
    Wave& Echo(double delay, float feedback, int repeats);

    /// Scales so that the peak is `peak` (a silent wave stays silent).
    Wave& Normalise(float peak = 0.9f);

    /// `other` after the end of this one.
    Wave& Append(const Wave& other);
    /// Adds `other` × `gain` starting `at` seconds in; the wave grows to hold it.
    Wave& Mix(const Wave& other, double at = 0.0, float gain = 1.0f);
    /// As `Mix`, but what passes the end continues from the start, as a loop would play it.
    Wave& MixWrapped(const Wave& other, double at = 0.0, float gain = 1.0f);
    /// Cuts to, or pads with silence to, exactly `seconds`.
    Wave& Fit(double seconds);
    /// Makes a sound that loops without a seam: the last `crossfade` seconds are faded into the
    /// start (equal power), and the wave is shortened by that much. For steady sounds (rain,
    /// wind, engines); note loops are made seamless by `NoteSequence::Render(true)`.
    Wave& MakeLoop(double crossfade);

    /// A mono float clip of the wave, samples clamped to −1…1.
    SoundClipPtr ToClip(std::string name) const;

private:
    bool SameRate(const Wave& other, const char* operation) const;
    enum class FilterKind { LowPass, HighPass, BandPass };
    Wave& Filter(FilterKind kind, float hz, float q);

    int rate_;
    std::vector<float> samples_;
};

}  // namespace engine
