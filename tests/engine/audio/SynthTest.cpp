/*
 * Checks sound synthesis by measuring the samples: zero crossings stand for pitch, peak and RMS
 * for loudness, and the largest step between neighbours for a click at a loop's seam. Synth
 * generates waves, Wave's methods then filter, shape, mix or loop them in place, and NoteSequence
 * turns parsed text into notes and renders its voices and hits into one wave. Expected sizes are
 * seconds times the sample rate. The last test switches Synth's global audible flag, which has to
 * be on again before other waves are made.
 */
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/audio/NoteSequence.h"
#include "engine/audio/Wave.h"

using engine::Envelope;
using engine::NoteSequence;
using engine::Synth;
using engine::Wave;
using Waveform = engine::Synth::Waveform;

namespace {

// Counts sign changes between neighbours within [from, to), with zero taken as positive. The end
// is clamped to the wave's size, so the default means up to the last sample.
int ZeroCrossings(const Wave& w, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int n = 0;
    to = std::min(to, w.Size());
    for (std::size_t i = from + 1; i < to; ++i)
        if ((w[i - 1] < 0.0f) != (w[i] < 0.0f)) ++n;
    return n;
}

// Largest step between neighbouring samples, optionally across the loop point too.
float LargestStep(const Wave& w, bool acrossLoop) {
    float step = 0.0f;
    for (std::size_t i = 1; i < w.Size(); ++i) step = std::max(step, std::fabs(w[i] - w[i - 1]));
    // In a loop the last sample is followed by the first, so that step can click too. The wave
    // must not be empty here, as Size() - 1 would wrap round.
    if (acrossLoop) step = std::max(step, std::fabs(w[0] - w[w.Size() - 1]));
    return step;
}

float Rms(const Wave& w) {
    // Summed in double because a float total loses precision over tens of thousands of small
    // squares.
    double sum = 0;
    for (float s : w.Samples()) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(w.Size())));
}

}  // namespace

TEST(Synth, EveryWaveformHasTheAskedLengthPitchAndPeak) {
    for (Waveform shape : {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Saw}) {
        SCOPED_TRACE(static_cast<int>(shape));
        // Half a second at 440 Hz holds 220 periods, hence about 440 crossings, with a little
        // slack for the ends.
        const Wave w = Synth::Tone(shape, 440.0f, 0.5, 22050);
        EXPECT_EQ(w.Size(), 11025u);
        EXPECT_EQ(w.Rate(), 22050);
        // Two zero crossings per period.
        EXPECT_NEAR(ZeroCrossings(w), 440, 3);
        EXPECT_NEAR(w.Peak(), 1.0f, 0.12f);
    }
}

TEST(Synth, SweepGlidesFromOnePitchToTheOther) {
    const Wave w = Synth::Sweep(Waveform::Sine, 200.0f, 800.0f, 1.0);
    // The sweep lasts one second, so a tenth of it is 0.1 s; crossings divided by 0.1 and then by
    // two give the average frequency in that stretch.
    const std::size_t tenth = w.Size() / 10;
    // Exponential glide: 200·4^0.05 ≈ 215 Hz over the first tenth, 800·4^−0.05 ≈ 746 Hz over the last.
    EXPECT_NEAR(ZeroCrossings(w, 0, tenth) / 0.1 / 2, 215, 12);
    EXPECT_NEAR(ZeroCrossings(w, w.Size() - tenth) / 0.1 / 2, 746, 12);
}

TEST(Synth, NoiseIsRepeatableBoundedAndColouredNoiseIsDarker) {
    // The last argument seeds the generator: the same seed must repeat the samples exactly, and
    // another seed must change them.
    const Wave a = Synth::Noise(0.5, Synth::NoiseColour::White, 7);
    const Wave b = Synth::Noise(0.5, Synth::NoiseColour::White, 7);
    const Wave c = Synth::Noise(0.5, Synth::NoiseColour::White, 8);
    EXPECT_EQ(a.Samples(), b.Samples());
    EXPECT_NE(a.Samples(), c.Samples());
    EXPECT_LE(a.Peak(), 1.0f);
    // Darker noise changes less from one sample to the next.
    const Wave pink = Synth::Noise(0.5, Synth::NoiseColour::Pink, 7);
    const Wave brown = Synth::Noise(0.5, Synth::NoiseColour::Brown, 7);
    EXPECT_FLOAT_EQ(pink.Peak(), 1.0f);
    EXPECT_FLOAT_EQ(brown.Peak(), 1.0f);
    EXPECT_LT(ZeroCrossings(pink), ZeroCrossings(a) / 2);
    EXPECT_LT(ZeroCrossings(brown), ZeroCrossings(pink) / 2);
}

TEST(Synth, FiltersKeepTheirBandAndCutTheOther) {
    // Runs a half-second sine through a filter and returns the level that is left. The 4410
    // samples skipped are the first 0.1 s at the default rate of 44100.
    auto rmsAfter = [](float hz, auto filter) {
        Wave w = Synth::Tone(Waveform::Sine, hz, 0.5);
        filter(w);
        return Rms(
            Wave(w.Rate(), {w.Samples().begin() + 4410, w.Samples().end()}));  // past the filter's settling
    };
    // The RMS of a full-scale sine, about 0.707. A tone inside the band should keep this level,
    // and one outside it only a small fraction.
    const float sineRms = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(rmsAfter(100, [](Wave& w) { w.LowPass(2000); }), sineRms, 0.02f);
    EXPECT_LT(rmsAfter(8000, [](Wave& w) { w.LowPass(1000); }), sineRms * 0.05f);
    EXPECT_NEAR(rmsAfter(8000, [](Wave& w) { w.HighPass(500); }), sineRms, 0.02f);
    EXPECT_LT(rmsAfter(50, [](Wave& w) { w.HighPass(2000); }), sineRms * 0.01f);
    EXPECT_NEAR(rmsAfter(1000, [](Wave& w) { w.BandPass(1000, 2); }), sineRms, 0.02f);
    EXPECT_LT(rmsAfter(100, [](Wave& w) { w.BandPass(3000, 2); }), sineRms * 0.05f);
}

TEST(Envelope, LevelAtKnownPoints) {
    // Attack 0.1 s, decay 0.2 s, sustain level 0.5, release 0.4 s. With a gate of 1.0, t = 0.2 is
    // halfway through the decay, so 0.75, and t = 1.2 is halfway through the release, so 0.25.
    const Envelope e{0.1f, 0.2f, 0.5f, 0.4f};
    struct Case {
        double t, gate;
        float level;
    };
    for (const Case c :
         {Case{0.0, 1.0, 0.0f}, Case{0.05, 1.0, 0.5f}, Case{0.1, 1.0, 1.0f}, Case{0.2, 1.0, 0.75f},
          Case{0.3, 1.0, 0.5f}, Case{0.9, 1.0, 0.5f}, Case{1.2, 1.0, 0.25f}, Case{1.4, 1.0, 0.0f},
          Case{2.0, 1.0, 0.0f}, Case{-0.1, 1.0, 0.0f},
          // Let go during the attack: the release starts from where the level was.
          Case{0.05, 0.05, 0.5f}, Case{0.25, 0.05, 0.25f}, Case{0.45, 0.05, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " gate " << c.gate);
        EXPECT_NEAR(e.LevelAt(c.t, c.gate), c.level, 1e-5f);
    }
    // The length is the gate plus the release.
    EXPECT_NEAR(e.Length(1.0), 1.4, 1e-6);
}

TEST(Wave, ShapeStartsAndEndsSilentAndReachesFullLevelAfterTheAttack) {
    Wave w(1000, std::vector<float>(1001, 1.0f));  // one second of a constant
    // With 1001 samples the last one falls exactly at 1.0 s, where the envelope reaches zero. The
    // 0.2 s release therefore begins at sample 800 and is half done at 900.
    w.Shape({0.1f, 0.0f, 1.0f, 0.2f});
    EXPECT_FLOAT_EQ(w[0], 0.0f);
    EXPECT_NEAR(w[50], 0.5f, 1e-3f);
    EXPECT_NEAR(w[100], 1.0f, 1e-3f);
    EXPECT_NEAR(w[800], 1.0f, 1e-3f);
    EXPECT_NEAR(w[900], 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(w[1000], 0.0f);
    // Edges longer than the wave shrink to fit rather than silencing it.
    Wave shortWave(1000, std::vector<float>(101, 1.0f));
    // Two edges of 0.2 s cannot fit into 0.1 s; shrunk to 0.05 s each, they meet at sample 50,
    // which is still at full level.
    shortWave.Shape({0.2f, 0.0f, 1.0f, 0.2f});
    EXPECT_NEAR(shortWave[50], 1.0f, 0.02f);
}

TEST(Wave, NoteLastsItsGatePlusReleaseAndStartsAndEndsQuiet) {
    Synth::Instrument lead{Waveform::Square, {0.01f, 0.05f, 0.7f, 0.1f}};
    const Wave w = Synth::Note(lead, 440, 0.3, 1.0f, 44100);
    EXPECT_EQ(w.Size(), 17640u);  // 0.4 s
    EXPECT_LT(std::fabs(w[0]), 1e-6f);
    EXPECT_LT(std::fabs(w[w.Size() - 1]), 0.01f);
    EXPECT_GT(w.Peak(), 0.9f);
}

TEST(Wave, NormalisedMixOfLoudTonesDoesNotClip) {
    Wave mix = Synth::Tone(Waveform::Square, 220, 0.5);
    // The sine starts at 0.25 s and lasts 0.5 s, so mixing has to lengthen the wave to 0.75 s.
    mix.Mix(Synth::Tone(Waveform::Saw, 330, 0.5)).Mix(Synth::Tone(Waveform::Sine, 440, 0.5), 0.25);
    // Makes sure that the mix really exceeds full scale, or the check after Normalise would prove
    // little.
    ASSERT_GT(mix.Peak(), 1.5f);
    EXPECT_EQ(mix.Size(), Wave::Silence(0.75).Size());
    mix.Normalise(0.9f);
    EXPECT_NEAR(mix.Peak(), 0.9f, 1e-5f);
    // A clip of an unnormalised wave is clamped rather than wrapped.
    const auto clip = Wave(44100, {2.0f, -3.0f, 0.5f}).ToClip("loud");
    EXPECT_EQ(clip->FloatSamples(), (std::vector<float>{1.0f, -1.0f, 0.5f}));
    EXPECT_EQ(clip->Name(), "loud");
    EXPECT_NEAR(clip->Duration(), 3.0 / 44100, 1e-12);
}

TEST(Wave, AppendEchoAndFitSetTheLength) {
    Wave w = Wave::Silence(0.25);
    w.Append(Wave::Silence(0.5));
    // 0.25 s and 0.5 s make 0.75 s, or 33075 samples at 44100.
    EXPECT_EQ(w.Size(), 33075u);
    w.Fit(0.1);
    EXPECT_EQ(w.Size(), 4410u);
    Wave click(1000, {1.0f});
    // At 1000 Hz a delay of 0.1 s is 100 samples. Two repeats, each half as loud as the one
    // before, extend the single sample to 1 + 2 * 100 = 201.
    click.Echo(0.1, 0.5f, 2);
    ASSERT_EQ(click.Size(), 201u);
    EXPECT_FLOAT_EQ(click[100], 0.5f);
    EXPECT_FLOAT_EQ(click[200], 0.25f);
    // Different rates are not combined.
    Wave other(22050, {1.0f});
    click.Append(other).Mix(other);
    EXPECT_EQ(click.Size(), 201u);
}

TEST(Wave, MakeLoopLeavesNoSeam) {
    // 441.3 Hz does not fit a whole number of periods into 0.5 s: looped as is, it jumps.
    Wave tone = Synth::Tone(Waveform::Sine, 441.3f, 0.5);
    const float inner = LargestStep(tone, false);
    // The tone holds 220.65 periods and so ends in the middle of one; this confirms that there is
    // a seam for MakeLoop to remove.
    ASSERT_GT(LargestStep(tone, true), inner * 2);
    tone.MakeLoop(0.05);
    // The 0.05 s given to MakeLoop is taken off the length, so a caller who needs an exact loop
    // length has to start with a longer wave.
    EXPECT_EQ(tone.Size(), Wave::Silence(0.45).Size());
    EXPECT_LE(LargestStep(tone, true), inner * 1.05f);
}

TEST(Midi, NamesAndFrequencies) {
    struct Case {
        const char* name;
        int midi;
    };
    // C-1 is 0 and each octave adds 12, so C4 is 60 and A4 is 69. A9 would be 129, past the top of
    // 127, and gives -1 just as an unreadable name does.
    for (const Case c : {Case{"A4", 69}, Case{"C4", 60}, Case{"c4", 60}, Case{"C#4", 61}, Case{"Db4", 61},
                         Case{"F#3", 54}, Case{"Gb3", 54}, Case{"B3", 59}, Case{"C-1", 0}, Case{"G9", 127},
                         Case{"H4", -1}, Case{"C", -1}, Case{"C44", -1}, Case{"", -1}, Case{"A9", -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Synth::Midi(c.name), c.midi);
    }
    EXPECT_FLOAT_EQ(Synth::MidiToHz(69), 440.0f);
    EXPECT_NEAR(Synth::MidiToHz(60), 261.626f, 1e-3f);
    // Twelve semitones above 69 is one octave, which doubles the frequency.
    EXPECT_FLOAT_EQ(Synth::MidiToHz(81), 880.0f);
}

TEST(NoteSequence, ParseReadsPitchesLengthsVelocitiesAndRests) {
    // A note is a name, a MIDI number, r for a rest or x for an unpitched hit, with an optional
    // :beats and @velocity. The bar and the comma only separate, so seven notes come out.
    const auto notes = NoteSequence::Parse("C4:2 E4 | r:0.5, x@0.3 72:.25@0.5 bogus G4");
    ASSERT_EQ(notes.size(), 7u);
    EXPECT_NEAR(notes[0].hz, Synth::MidiToHz(60), 1e-3f);
    EXPECT_EQ(notes[0].beats, 2.0f);
    EXPECT_EQ(notes[1].beats, 2.0f);  // the length carries on
    EXPECT_TRUE(notes[2].rest);
    EXPECT_EQ(notes[2].beats, 0.5f);
    EXPECT_FALSE(notes[3].rest);
    // A hit has no pitch but is not a rest, so a frequency of zero alone does not mean silence.
    EXPECT_EQ(notes[3].hz, 0.0f);
    EXPECT_FLOAT_EQ(notes[3].velocity, 0.3f);
    EXPECT_NEAR(notes[4].hz, Synth::MidiToHz(72), 1e-3f);
    EXPECT_EQ(notes[4].beats, 0.25f);
    EXPECT_FLOAT_EQ(notes[4].velocity, 0.5f);
    EXPECT_TRUE(notes[5].rest);  // unreadable: a rest of the current length
    EXPECT_EQ(notes[5].beats, 0.25f);
    EXPECT_EQ(notes[6].beats, 0.25f);
}

TEST(NoteSequence, LoopHasExactlyItsLengthAndNoSeam) {
    Synth::Instrument pad{Waveform::Triangle, {0.02f, 0.1f, 0.6f, 0.3f}};
    NoteSequence song(120, 22050);                            // half a second a beat
    // Without a length the first notes take one beat each, so both voices fill four beats: 2 s at
    // 120 beats a minute, or 44100 samples.
    song.AddVoice(pad, NoteSequence::Parse("C4 E4 G4 C5:1"))  // the last note rings past the end
        .AddVoice(pad, NoteSequence::Parse("C3:2 G2:2"), 0.5f);
    EXPECT_FLOAT_EQ(song.Beats(), 4.0f);
    EXPECT_DOUBLE_EQ(song.Duration(), 2.0);
    const Wave loop = song.Render(true);
    EXPECT_EQ(loop.Size(), 44100u);
    const float inner = LargestStep(loop, false);
    EXPECT_LE(std::fabs(loop[0] - loop[loop.Size() - 1]), inner);
    // Played once, it runs on until the last note (from 1.5 s, held 0.9 of a beat) has died away.
    const Wave once = song.Render(false);
    EXPECT_NEAR(static_cast<double>(once.Size()), (1.5 + 0.45 + 0.3) * 22050, 1.0);
}

TEST(NoteSequence, TailsThatPassTheEndOfALoopCarryOnAtTheStart) {
    Synth::Instrument bell{Waveform::Sine, {0.001f, 0.0f, 1.0f, 0.4f}};
    NoteSequence song(60, 22050);
    // The final 1.0f holds the note for its whole beat, so its release begins right at the loop's
    // end, at 2 s, and has to wrap to the start.
    song.AddVoice(bell, NoteSequence::Parse("r:1 A4:1"), 1.0f, 1.0f);
    const Wave loop = song.Render(true);
    ASSERT_EQ(loop.Size(), 44100u);
    // The first beat is a rest, yet its first 0.4 s hold the release of the second beat's note.
    const Wave head(22050, {loop.Samples().begin(), loop.Samples().begin() + 4410});
    // From 0.5 s to 1 s the release is over and the note has not begun, so this stretch must be
    // exactly zero.
    const Wave quiet(22050, {loop.Samples().begin() + 11025, loop.Samples().begin() + 22050});
    EXPECT_GT(head.Peak(), 0.3f);
    EXPECT_EQ(quiet.Peak(), 0.0f);
}

TEST(NoteSequence, HitsPlaceTheSampleAtEveryNoteWithItsVelocity) {
    NoteSequence beat(120, 1000);
    // A beat is 500 samples here. The pattern is four beats long, and SetBeats(3) shortens the
    // loop to 1500 samples.
    beat.AddHits(Wave(1000, {1.0f}), NoteSequence::Parse("x:1 r x@0.5 x@0.25")).SetBeats(3);
    const Wave w = beat.Render(true);
    ASSERT_EQ(w.Size(), 1500u);
    EXPECT_FLOAT_EQ(w[0], 1.0f);
    EXPECT_FLOAT_EQ(w[500], 0.0f);
    EXPECT_FLOAT_EQ(w[1000], 0.5f);  // the fourth note begins at the end and is left out
    EXPECT_FLOAT_EQ(w.Peak(), 1.0f);
}

// What a headless run makes must last exactly as long as what a window run plays: the null
// backend's voices end, and the game waits for them, by the clips' lengths.
TEST(Synth, UnheardWavesAreSilentButExactlyAsLongAsHeardOnes) {
    // One instrument sets the further fields as well and the other leaves them at their defaults,
    // so lengths are compared for both kinds.
    const Synth::Instrument warm{Waveform::Saw, {0.01f, 0.1f, 0.7f, 0.25f}, 0.8f, 12.0f, 5.0f, 20.0f,
                                 2000.0f};
    const Synth::Instrument plain{Waveform::Square, {0.005f, 0.05f, 0.5f, 0.1f}};
    // The song is built anew on each call, noise included, so that the flag in force at that
    // moment applies to every step.
    auto song = [&](bool loop) {
        NoteSequence s(140, 22050);
        s.AddVoice(warm, NoteSequence::Parse("C4:0.5 E4 G4:1.5 r:0.5 C5:2"))
            .AddVoice(plain, NoteSequence::Parse("C2:3 G1:3"), 0.6f)
            .AddHits(Synth::Noise(0.1, Synth::NoiseColour::White, 3, 22050),
                     NoteSequence::Parse("x:1 x x x x"));
        return s.Render(loop);
    };
    struct Case {
        const char* what;
        std::function<Wave()> make;
    };
    // The cases hold functions instead of finished waves because each wave is made twice, once
    // with the flag on and once with it off.
    const std::vector<Case> cases = {
        {"tone", [] { return Synth::Tone(Waveform::Triangle, 330, 0.37, 22050); }},
        {"sweep", [] { return Synth::Sweep(Waveform::Sine, 200, 900, 0.61, 22050); }},
        {"pink noise", [] { return Synth::Noise(0.45, Synth::NoiseColour::Pink, 9, 22050); }},
        {"brown noise", [] { return Synth::Noise(1.2, Synth::NoiseColour::Brown, 9, 22050); }},
        {"detuned note with vibrato", [&] { return Synth::Note(warm, 220, 0.33, 0.9f, 22050); }},
        {"song as a loop", [&] { return song(true); }},
        {"song played once", [&] { return song(false); }},
    };
    ASSERT_TRUE(Synth::Audible()) << "audible by default";
    for (const Case& c : cases) {
        const Wave heard = c.make();
        Synth::SetAudible(false);
        const Wave unheard = c.make();
        // The flag is put back before the checks, so that the next case's heard wave is made with
        // sound.
        Synth::SetAudible(true);
        // Without this, two silent waves of equal length would pass.
        EXPECT_GT(heard.Peak(), 0.0f) << c.what;
        EXPECT_EQ(unheard.Size(), heard.Size()) << c.what;
        EXPECT_EQ(unheard.Peak(), 0.0f) << c.what;
    }
}
