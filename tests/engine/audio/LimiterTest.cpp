/*
 * Feeds generated 16-bit stereo sine waves through a Limiter at 1000 frames per second, so that a
 * frame is a millisecond. One test compares samples before and after, the other follows Gain()
 * across successive Process calls on the same limiter, which keeps its gain between buffers.
 */
#include "engine/audio/Limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using engine::Limiter;

namespace {

// Each frame holds the same value twice, one per channel, so 2000 frames give 4000 samples. A step
// of 0.7 radians is about nine frames per period.
std::vector<std::int16_t> Sine(float amplitude, int frames) {
    std::vector<std::int16_t> s;
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(std::lround(amplitude * 32767.0f * std::sin(i * 0.7f)));
        s.push_back(v);
        s.push_back(v);
    }
    return s;
}

int Peak(const std::vector<std::int16_t>& s, std::size_t from = 0) {
    int peak = 0;
    // Widening to int before abs keeps -32768 representable as 32768.
    for (std::size_t i = from; i < s.size(); ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

}  // namespace

TEST(Limiter, LeavesQuietSoundAloneAndHoldsLoudOnesBelowTheCeiling) {
    struct Case {
        float amplitude;
        bool untouched;
    };
    // The ceiling is 29163 in sample units. Amplitude 0.88 peaks near 28835 and passes untouched,
    // while 1.0 reaches about 32767 and must be turned down.
    for (const Case c : {Case{0.5f, true}, Case{0.88f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.amplitude);
        Limiter limiter(1000, 2, 0.89f);
        auto samples = Sine(c.amplitude, 2000);
        const auto before = samples;
        limiter.Process(samples.data(), samples.size());
        EXPECT_EQ(samples == before, c.untouched);
        EXPECT_LE(Peak(samples), static_cast<int>(0.89f * 32768.0f)) << "no sample passes the ceiling";
        EXPECT_LT(Peak(samples), 32767) << "none at full scale";
    }
}

TEST(Limiter, ComesBackOverItsReleaseInsteadOfPumping) {
    Limiter limiter(1000, 2, 0.5f, 0.25f);
    auto loud = Sine(1.0f, 100);
    limiter.Process(loud.data(), loud.size());
    EXPECT_NEAR(limiter.Gain(), 0.5f, 0.05f) << "about ceiling / peak";
    // A quiet passage right after: the gain rises by a quarter of a second's worth per frame,
    // not at once, and is back at 1 within the release.
    auto quiet = Sine(0.1f, 100);
    limiter.Process(quiet.data(), quiet.size());
    EXPECT_GT(limiter.Gain(), 0.5f);
    EXPECT_LT(limiter.Gain(), 1.0f);
    // With the 100 quiet frames before, this makes 350, more than the 250 frames of the 0.25 s
    // release.
    auto more = Sine(0.1f, 250);
    limiter.Process(more.data(), more.size());
    EXPECT_FLOAT_EQ(limiter.Gain(), 1.0f);
}
