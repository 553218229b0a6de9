/*
 * Synthesises the play's sound effects from noise, pitch sweeps and short notes, and lists them
 * together with the music. A recipe shapes and filters its layers and mixes them into one wave;
 * Clip then brings that to a set peak and caches it, so the gains inside a recipe matter only
 * relative to each other. Random-looking parts start from fixed seeds, which makes a recipe give
 * the same sound each time.
 */
#include "content/sound/PlaySounds.h"

#include <cmath>
#include <string>

#include "content/kit/ContentCache.h"
#include "content/sound/PlayMusic.h"
#include "engine/audio/NoteSequence.h"
#include "engine/audio/Synth.h"

namespace tovira::content {

using engine::Envelope;
using engine::NoteSequence;
using engine::Synth;
using engine::Wave;
using Waveform = Synth::Waveform;
using Noise = Synth::NoiseColour;

namespace {

constexpr int R = PlaySounds::Rate;

// Loudness × (1 − depth + depth × the shape), per sample.
template <class Fn>
Wave& Modulate(Wave& w, Fn&& level) {
    // `level` receives the time in seconds and its result multiplies the sample. It is called once
    // per sample in rising order, which the callbacks of Crash and Rain need because they carry
    // state from one call to the next.
    auto& s = w.Samples();
    for (std::size_t i = 0; i < s.size(); ++i) s[i] *= level(static_cast<double>(i) / w.Rate());
    return w;
}

Wave Boom(double seconds, float fromHz, float toHz, float bodyLowPass, std::uint32_t seed) {
    Wave body = Synth::Noise(seconds, Noise::Brown, seed, R);
    // Filtering changes the noise's loudness by an amount that depends on the cut-off. Bringing it
    // back to a peak of 1 first keeps the 0.9 thump in the same proportion for every caller.
    body.LowPass(bodyLowPass).Normalise(1.0f);
    // The thump spans 70 % of the blast, so an 0.8 second boom has 0.56 seconds of falling pitch
    // under its noise.
    Wave thump = Synth::Sweep(Waveform::Sine, fromHz, toHz, seconds * 0.7, R);
    thump.Shape({0.002f, 0.1f, 0.5f, static_cast<float>(seconds * 0.5)});
    body.Mix(thump, 0.0, 0.9f);
    return body;
}

// Effects, one recipe each.

Wave Hit() {
    // A bomb bouncing off: a hollow knock with a splinter of noise.
    Wave knock = Synth::Sweep(Waveform::Triangle, 700, 220, 0.14, R).Shape({0.001f, 0.03f, 0.35f, 0.09f});
    Wave crack = Synth::Noise(0.06, Noise::White, 5, R).HighPass(2500).Shape({0.001f, 0.0f, 1.0f, 0.05f});
    return knock.Mix(crack, 0.0, 0.5f).LowPass(6000);
}

Wave Crash() {
    // The ship blowing up: a long blast, a falling roar and crackling timbers.
    Wave w = Boom(1.8, 110, 28, 900, 21).Shape({0.002f, 0.35f, 0.55f, 1.3f});
    Wave crackle = Synth::Noise(1.4, Noise::White, 22, R).BandPass(3000, 0.8f);
    std::uint32_t s = 99;
    Modulate(crackle, [&](double t) {
        // The unsigned product wraps at 32 bits, which is the generator's modulus. The top eight
        // bits decide the pop because the low bits of such a generator repeat quickly: 24 of 256
        // values pass, about 9 % of the samples.
        s = s * 1664525u + 1013904223u;
        const bool pop = (s >> 24) < 24;  // sparse pops
        // Samples between pops stay at 0.05 instead of silence, and the whole fades to about 0.14
        // after one second.
        return (pop ? 1.0f : 0.05f) * static_cast<float>(std::exp(-t * 2.0));
    });
    return w.Mix(crackle, 0.05, 0.5f).Echo(0.11, 0.25f, 2);
}

Wave Coin() {
    // Two bright notes, up a fourth.
    const Synth::Instrument bell{Waveform::Square, {0.001f, 0.08f, 0.4f, 0.18f}, 0.5f, 0, 0, 0, 5000};
    Wave w = Synth::Note(bell, Synth::MidiToHz(83), 0.06, 1.0f, R);     // B5
    // The second note enters at 0.07 seconds, just after the first one's 0.06.
    w.Mix(Synth::Note(bell, Synth::MidiToHz(88), 0.2, 1.0f, R), 0.07);  // E6
    return w;
}

Wave Reward() {
    // Cha-ching: a quick rising arpeggio into a shimmering bell.
    const Synth::Instrument pluck{Waveform::Triangle, {0.001f, 0.06f, 0.5f, 0.12f}, 0.7f};
    Wave w = Wave::Silence(0.9, R);
    const int notes[] = {79, 83, 86, 91};  // G5 B5 D6 G6
    // The notes start at 0, 0.05, 0.1 and 0.15 seconds, so the bell at 0.2 arrives as the next
    // step of the run.
    for (int i = 0; i < 4; ++i)
        w.Mix(Synth::Note(pluck, Synth::MidiToHz(static_cast<float>(notes[i])), 0.05, 1.0f, R), i * 0.05);
    const Synth::Instrument chime{Waveform::Sine, {0.002f, 0.6f, 0.0f, 0.3f}, 0.5f, 0, 6.0f, 12.0f};
    // Three notes struck together: G6, B6 and D7, a G major chord on the arpeggio's top note.
    for (int midi : {91, 95, 98})
        w.Mix(Synth::Note(chime, Synth::MidiToHz(static_cast<float>(midi)), 0.5, 0.6f, R), 0.2);
    Wave sparkle = Synth::Noise(0.5, Noise::White, 8, R).HighPass(8000).Shape({0.01f, 0.1f, 0.3f, 0.3f});
    return w.Mix(sparkle, 0.2, 0.25f);
}

Wave Explosion() { return Boom(0.8, 150, 40, 1400, 31).Shape({0.002f, 0.15f, 0.45f, 0.55f}); }

Wave Cannon() {
    Wave w = Boom(0.45, 190, 50, 700, 41).Shape({0.001f, 0.06f, 0.4f, 0.32f});
    Wave report = Synth::Noise(0.05, Noise::White, 42, R).LowPass(3000).Shape({0.0005f, 0.0f, 1.0f, 0.045f});
    return w.Mix(report, 0.0, 0.6f);
}

Wave SuperCannon() {
    // A rising zap into a heavy blast.
    Wave zap =
        Synth::Sweep(Waveform::Saw, 220, 1500, 0.22, R).LowPass(3500).Shape({0.005f, 0.0f, 1.0f, 0.06f});
    Wave w = Boom(0.6, 230, 45, 1600, 51).Shape({0.002f, 0.12f, 0.5f, 0.4f});
    // The blast enters at 0.12 seconds while the 0.22 second zap is still rising, so the two
    // overlap without a gap.
    return zap.Gain(0.5f).Mix(w, 0.12, 1.0f);
}

Wave PowerUp() {
    const Synth::Instrument tone{Waveform::Square, {0.002f, 0.04f, 0.6f, 0.06f}, 0.45f, 10.0f, 0, 0, 4000};
    Wave w = Wave::Silence(0.6, R);
    const int notes[] = {72, 76, 79, 84, 88, 91};  // C5 E5 G5 C6 E6 G6
    // The last of the six notes starts at 0.275 seconds, right before the glitter at 0.3.
    for (int i = 0; i < 6; ++i)
        w.Mix(Synth::Note(tone, Synth::MidiToHz(static_cast<float>(notes[i])), 0.05, 1.0f, R), i * 0.055);
    Wave glitter = Synth::Sweep(Waveform::Sine, 1800, 3600, 0.3, R).Shape({0.01f, 0.1f, 0.4f, 0.15f});
    return w.Mix(glitter, 0.3, 0.25f);
}

Wave Warning() {
    // Two-tone alarm, four times.
    Wave w(R);
    // Each round sweeps up and straight back down, the second sweep starting at the 940 Hz where
    // the first ended. Eight sweeps of 0.24 seconds make 1.92 seconds.
    for (int i = 0; i < 4; ++i) {
        w.Append(Synth::Sweep(Waveform::Square, 620, 940, 0.24, R).Shape({0.01f, 0.0f, 1.0f, 0.02f}));
        w.Append(Synth::Sweep(Waveform::Square, 940, 620, 0.24, R).Shape({0.01f, 0.0f, 1.0f, 0.02f}));
    }
    return w.LowPass(2600).Gain(0.6f);
}

Wave Rain() {
    // A steady hiss with scattered drops, seamless as a loop.
    Wave hiss = Synth::Noise(4.5, Noise::Pink, 61, R).HighPass(350).LowPass(7000).Normalise(0.45f);
    Wave drops = Synth::Noise(4.5, Noise::White, 62, R).HighPass(3000);
    std::uint32_t s = 7;
    double nextDrop = 0.0, dropEnd = -1.0;
    Modulate(drops, [&](double t) {
        // True at time 0, so the first drop falls at once. Different bits of one random number set
        // both times: the top four give a drop of 4 to 19 ms, and the next eight put the following
        // drop 10 to 70 ms after this one's start.
        if (t >= nextDrop) {
            s = s * 1664525u + 1013904223u;
            dropEnd = t + 0.004 + (s >> 28) * 0.001;
            nextDrop = t + 0.01 + (s >> 20 & 0xff) / 255.0 * 0.06;
        }
        return t < dropEnd ? 0.35f : 0.0f;
    });
    // The loop is made after all filtering, since a filter run later would treat the two ends
    // differently and spoil the join.
    return hiss.Mix(drops, 0.0, 1.0f).LowPass(9000).MakeLoop(0.5);
}

Wave Thunder() {
    // A sharp crack, then a long rolling rumble.
    Wave crack = Synth::Noise(0.25, Noise::White, 71, R).HighPass(1200).Shape({0.001f, 0.05f, 0.3f, 0.18f});
    Wave rumble = Synth::Noise(3.6, Noise::Brown, 72, R).LowPass(260).Normalise(1.0f);
    Modulate(rumble, [](double t) {
        // Two slow sines of unrelated speed multiply to between -1 and 1, so the level wanders
        // between 0.2 and 1 without an obvious beat.
        const double roll = 0.6 + 0.4 * std::sin(t * 5.3) * std::sin(t * 1.7 + 0.5);
        // The last factor fades the rumble in over the first twelfth of a second, which leaves the
        // start to the crack.
        return static_cast<float>(roll * std::exp(-t * 0.8) * std::min(1.0, t * 12.0));
    });
    return rumble.Mix(crack, 0.0, 0.8f);
}

Wave Click() { return Synth::Tone(Waveform::Sine, 1500, 0.035, R).Shape({0.0005f, 0.01f, 0.3f, 0.02f}); }

// A lower `peak` makes a clip quieter in itself, before any volume in Entries. It takes effect
// when the clip is first made; the cache key does not include it.
engine::SoundClipPtr Clip(const std::string& name, Wave (*make)(), float peak = 0.9f) {
    return ContentCache::Get<const engine::SoundClip>("clip/" + name,
                                                      [&] { return make().Normalise(peak).ToClip(name); });
}

}  // namespace

// The list is built anew on each call, but its clips come from the cache. The first call therefore
// bears the cost of rendering those not yet made, both music loops included. The flag is true for
// the two loops and the rain.
std::vector<PlaySounds::Entry> PlaySounds::Entries() {
    return {
        {PlayMusic::Stage(), true, 0.7f},
        {Clip("hit", Hit), false, 0.8f},
        {Clip("crash", Crash), false, 1.0f},
        {Clip("coin", Coin, 0.7f), false, 0.8f},
        {Clip("reward", Reward), false, 0.9f},
        {Clip("explosion", Explosion), false, 0.9f},
        {Clip("cannon", Cannon), false, 0.8f},
        {Clip("super-cannon", SuperCannon), false, 0.8f},
        {Clip("power-up", PowerUp, 0.75f), false, 0.9f},
        {PlayMusic::Boss(), true, 0.75f},
        {PlayMusic::BossClear(), false, 1.0f},
        {Clip("warning", Warning, 0.8f), false, 0.55f},
        {PlayMusic::GameOver(), false, 1.0f},
        {PlayMusic::HiScore(), false, 1.0f},
        {Clip("rain", Rain, 0.6f), true, 0.6f},
        {Clip("thunder", Thunder), false, 1.0f},
    };
}

// Inside this method a bare Click would mean the method itself, so the recipe is reached by its
// full name.
engine::SoundClipPtr PlaySounds::Click() { return Clip("click", tovira::content::Click, 0.6f); }

}  // namespace tovira::content
