#pragma once

#include <cstdint>
#include <string_view>

#include "engine/audio/Envelope.h"
#include "engine/audio/Wave.h"

namespace engine {

/// Makes sounds from code: tones, pitch sweeps, noise and enveloped notes, as `Wave`s to be
/// shaped, combined and turned into clips. Square and saw waves are band-limited (PolyBLEP), so
/// high notes do not alias into harsh tones. Everything is deterministic: the same call gives
/// the same samples.
class Synth {
public:
    enum class Waveform { Sine, Square, Triangle, Saw };
    /// White: flat; pink: softer highs (rain, surf); brown: a deep rumble (thunder, engines).
    enum class NoiseColour { White, Pink, Brown };

    /// How a note sounds: the oscillator, its envelope and a few colours.
    struct Instrument {
        Waveform waveform = Waveform::Sine;
        Envelope envelope{};
        float gain = 1.0f;
        /// Two oscillators this many cents apart (0: one oscillator); warms a square or saw.
        float detuneCents = 0.0f;
        /// Pitch wobble: rate in Hz and depth in cents (0: none).
        float vibratoHz = 0.0f;
        float vibratoCents = 0.0f;
        /// Low-pass cut-off in Hz (0: none); softens bright waveforms.
        float lowPassHz = 0.0f;
    };

    /// A steady tone, peak 1, starting at phase 0 (a sine or triangle starts at 0).
    static Wave Tone(Waveform waveform, float hz, double seconds, int rate = Wave::DefaultRate);
    /// A tone whose pitch glides from `fromHz` to `toHz` evenly in musical terms (exponentially).
    static Wave Sweep(Waveform waveform, float fromHz, float toHz, double seconds,
                      int rate = Wave::DefaultRate);
    /// Noise of peak at most 1; the same `seed` gives the same noise.
    static Wave Noise(double seconds, NoiseColour colour = NoiseColour::White, std::uint32_t seed = 1,
                      int rate = Wave::DefaultRate);
    /// One note of `instrument` at `hz`, held `gate` seconds, then released: the wave lasts
    /// `instrument.envelope.Length(gate)`. Scaled by `velocity` and the instrument's gain.
    static Wave Note(const Instrument& instrument, float hz, double gate, float velocity = 1.0f,
                     int rate = Wave::DefaultRate);

    /// Off, every tone, sweep, noise and note comes out silent but exactly as long as it would
    /// be, at next to no cost: for runs that nobody hears (headless), whose sounds must still
    /// last as long. On by default.
    static void SetAudible(bool audible);
    static bool Audible();

    /// Equal temperament, MIDI 69 = A4 = 440 Hz.
    static float MidiToHz(float midi);
    /// "C4" → 60, "A4" → 69, "F#3" / "Gb3" → 54, "C-1" → 0; −1 for anything else.
    static int Midi(std::string_view name);
};

}  // namespace engine
