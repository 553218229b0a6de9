/*
 * Edits a mono sample buffer in place. Times in seconds become sample counts through Frames, and
 * operations that combine two waves first ask SameRate, leaving this wave unchanged when the rates
 * differ. Samples may go beyond −1…1 between steps; only ToClip clamps them, so loud mixes need
 * Normalise or Gain before it to avoid clipping.
 */
#include "engine/audio/Wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/app/Log.h"

namespace engine {

// A rate that is not positive is replaced, so the divisions by the rate elsewhere never meet zero.
Wave::Wave(int rate, std::vector<float> samples)
    : rate_(rate > 0 ? rate : DefaultRate), samples_(std::move(samples)) {
    if (rate <= 0) Log::Error("Wave: sample rate " + std::to_string(rate) + " is not positive; using 44100");
}

Wave Wave::Silence(double seconds, int rate) {
    Wave w(rate);
    // Counted by the new wave itself, so a replaced rate also sets the length.
    w.samples_.assign(w.Frames(seconds), 0.0f);
    return w;
}

std::size_t Wave::Frames(double seconds) const {
    // Zero, negative and NaN times all give 0 frames.
    return seconds > 0.0 ? static_cast<std::size_t>(std::llround(seconds * rate_)) : 0;
}

float Wave::Peak() const {
    float peak = 0.0f;
    for (float s : samples_) peak = std::max(peak, std::fabs(s));
    return peak;
}

Wave& Wave::Gain(float gain) {
    for (float& s : samples_) s *= gain;
    return *this;
}

Wave& Wave::Shape(const Envelope& envelope) {
    const double length = Duration();
    Envelope e = envelope;
    const double edges = static_cast<double>(e.attack) + e.release;
    // For a 0.1 s wave with attack 0.05 and release 0.15, the factor is 0.5: they become 0.025 and
    // 0.075, and the gate falls at 0.025. The caller's envelope is untouched, as this is a copy.
    if (edges > length && edges > 0.0) {
        const auto fit = static_cast<float>(length / edges);
        e.attack *= fit;
        e.release *= fit;
    }
    const double gate = std::max(0.0, length - e.release);
    // The last sample is where the release ends.
    const double step = samples_.size() > 1 ? length / static_cast<double>(samples_.size() - 1) : 0.0;
    for (std::size_t i = 0; i < samples_.size(); ++i)
        samples_[i] *= e.LevelAt(static_cast<double>(i) * step, gate);
    return *this;
}

Wave& Wave::FadeIn(double seconds) {
    const std::size_t n = std::min(Frames(seconds), samples_.size());
    // The gain starts at 0 and would reach 1 at sample n, the first one left alone.
    for (std::size_t i = 0; i < n; ++i)
        samples_[i] *= static_cast<float>(
            0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
    return *this;
}

Wave& Wave::FadeOut(double seconds) {
    const std::size_t n = std::min(Frames(seconds), samples_.size());
    const std::size_t start = samples_.size() - n;
    for (std::size_t i = 0; i < n; ++i) {
        // Reaches exactly 0 on the last sample.
        const double x = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 1.0;
        samples_[start + i] *= static_cast<float>(0.5 + 0.5 * std::cos(std::numbers::pi * x));
    }
    return *this;
}

Wave& Wave::LowPass(float hz, float q) { return Filter(FilterKind::LowPass, hz, q); }
Wave& Wave::HighPass(float hz, float q) { return Filter(FilterKind::HighPass, hz, q); }
Wave& Wave::BandPass(float hz, float q) { return Filter(FilterKind::BandPass, hz, q); }

Wave& Wave::Filter(FilterKind kind, float hz, float q) {
    // Biquad after R. Bristow-Johnson's cookbook; a cut-off at or above Nyquist passes all.
    const double nyquist = rate_ / 2.0;
    // Returns the wave unchanged for all three kinds; this also keeps q from dividing by zero.
    if (hz <= 0.0f || q <= 0.0f || hz >= nyquist) return *this;
    const double w0 = 2.0 * std::numbers::pi * hz / rate_;
    const double cw = std::cos(w0), alpha = std::sin(w0) / (2.0 * q);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
        case FilterKind::LowPass:
            b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
            break;
        case FilterKind::HighPass:
            b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
            break;
        case FilterKind::BandPass:
            b0 = alpha, b1 = 0, b2 = -alpha;
            break;
    }
    const double a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
    // Dividing by a0 once here saves a division per sample.
    b0 /= a0, b1 /= a0, b2 /= a0;
    const double c1 = a1 / a0, c2 = a2 / a0;
    // The history starts at zero, as if silence came before the wave.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (float& s : samples_) {
        // The input is kept because the next two samples need it unfiltered, and its slot is
        // overwritten below.
        const double x = s;
        const double y = b0 * x + b1 * x1 + b2 * x2 - c1 * y1 - c2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        s = static_cast<float>(y);
    }
    return *this;
}

Wave& Wave::Echo(double delay, float feedback, int repeats) {
    const std::size_t step = Frames(delay);
    if (step == 0 || repeats <= 0) return *this;
    // Each copy is taken from the original, so echoes are not echoed again. With 1000 samples, a
    // step of 400 and 3 repeats, the wave grows to 2200 and the last copy fills 1200 to 2199.
    const std::vector<float> dry = samples_;
    samples_.resize(dry.size() + step * static_cast<std::size_t>(repeats), 0.0f);
    float gain = 1.0f;
    for (int k = 1; k <= repeats; ++k) {
        gain *= feedback;
        const std::size_t offset = step * static_cast<std::size_t>(k);
        for (std::size_t i = 0; i < dry.size(); ++i) samples_[offset + i] += dry[i] * gain;
    }
    return *this;
}

Wave& Wave::Normalise(float peak) {
    const float current = Peak();
    // Silence is left alone, since its peak would be the divisor.
    if (current > 0.0f) Gain(peak / current);
    return *this;
}

bool Wave::SameRate(const Wave& other, const char* operation) const {
    if (other.rate_ == rate_) return true;
    Log::Error(std::string("Wave::") + operation + ": rates " + std::to_string(rate_) + " and " +
               std::to_string(other.rate_) + " differ; make both waves at one rate");
    return false;
}

Wave& Wave::Append(const Wave& other) {
    if (SameRate(other, "Append"))
        samples_.insert(samples_.end(), other.samples_.begin(), other.samples_.end());
    return *this;
}

Wave& Wave::Mix(const Wave& other, double at, float gain) {
    if (!SameRate(other, "Mix")) return *this;
    const std::size_t offset = Frames(at);
    if (samples_.size() < offset + other.Size()) samples_.resize(offset + other.Size(), 0.0f);
    for (std::size_t i = 0; i < other.Size(); ++i) samples_[offset + i] += other.samples_[i] * gain;
    return *this;
}

Wave& Wave::MixWrapped(const Wave& other, double at, float gain) {
    // An empty wave has no loop to wrap into, and its size is the divisor below.
    if (!SameRate(other, "MixWrapped") || samples_.empty()) return *this;
    const std::size_t n = samples_.size();
    // In a loop of 1000, a wave of 100 placed at 950 puts 50 samples at the end and 50 at the
    // start.
    const std::size_t offset = Frames(at) % n;
    for (std::size_t i = 0; i < other.Size(); ++i) samples_[(offset + i) % n] += other.samples_[i] * gain;
    return *this;
}

Wave& Wave::Fit(double seconds) {
    samples_.resize(Frames(seconds), 0.0f);
    return *this;
}

Wave& Wave::MakeLoop(double crossfade) {
    // At most half the wave, so that the head and the tail never overlap.
    const std::size_t n = std::min(Frames(crossfade), samples_.size() / 2);
    if (n == 0) return *this;
    const std::size_t tail = samples_.size() - n;
    for (std::size_t i = 0; i < n; ++i) {
        // With 1000 samples and a fade of 100, sample 0 becomes old sample 900, which follows 899,
        // the new last one; hence no seam. The squares of the two gains add up to 1.
        const double x = 0.5 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        samples_[i] = static_cast<float>(samples_[i] * std::sin(x) + samples_[tail + i] * std::cos(x));
    }
    // Cut only now, because the blend reads the tail.
    samples_.resize(tail);
    return *this;
}

SoundClipPtr Wave::ToClip(std::string name) const {
    // The clip gets its own clamped copy, so later edits of the wave do not reach it.
    std::vector<float> out(samples_.size());
    std::transform(samples_.begin(), samples_.end(), out.begin(),
                   [](float s) { return std::clamp(s, -1.0f, 1.0f); });
    return std::make_shared<const SoundClip>(std::move(name), rate_, 1, std::move(out));
}

}  // namespace engine
