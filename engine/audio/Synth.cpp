/*
 * Builds sounds sample by sample into Wave buffers. Tone and Sweep each hand Render a function of
 * time that gives the frequency; Note does the same once or twice, then applies the envelope, the
 * filter and the gain in that order. Noise draws from a small seeded generator instead. One
 * process-wide flag is read at the start of each of these calls and turns the result into silence
 * of the same length.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

bool gAudible = true;

// The step correction that takes the corner off a jump of the waveform (PolyBLEP); `p` is the
// phase (0…1) and `dt` the phase step of one sample.
// `p` + `shift` wrapped into 0…1, for phases already in 0…1 (cheaper than fmod per sample).
double Shifted(double p, double shift) {
    // Both terms lie below 1, so the sum is below 2 and one subtraction is enough.
    p += shift;
    return p >= 1.0 ? p - 1.0 : p;
}

// Non-zero only within one step of the wrap: with dt 0.1, p 0.95 gives +0.25 and p 0.05 gives
// -0.25. A dt of 0 fails both tests, so nothing is divided by zero.
double PolyBlep(double p, double dt) {
    if (p < dt) {
        p /= dt;
        return p + p - p * p - 1.0;
    }
    if (p > 1.0 - dt) {
        p = (p - 1.0) / dt;
        return p * p + p + p + 1.0;
    }
    return 0.0;
}

double Oscillator(Synth::Waveform waveform, double p, double dt) {
    switch (waveform) {
        case Synth::Waveform::Sine:
            return std::sin(TwoPi * p);
        case Synth::Waveform::Square: {
            double v = p < 0.5 ? 1.0 : -1.0;
            // The square jumps up at phase 0 and down at 0.5, hence two corrections of opposite
            // sign.
            v += PolyBlep(p, dt);
            v -= PolyBlep(Shifted(p, 0.5), dt);
            return v;
        }
        case Synth::Waveform::Triangle: {
            // Shifted a quarter so that it starts at 0 rising, like the sine.
            const double q = Shifted(p, 0.75);
            return 4.0 * std::fabs(q - 0.5) - 1.0;
        }
        case Synth::Waveform::Saw:
            return 2.0 * p - 1.0 - PolyBlep(p, dt);
    }
    return 0.0;
}

// A tone whose frequency at time t is given by `hzAt`; phase runs on continuously.
template <class HzAt>
Wave Render(Synth::Waveform waveform, double seconds, int rate, HzAt hzAt) {
    Wave w = Wave::Silence(seconds, rate);
    if (!gAudible) return w;
    auto& s = w.Samples();
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // At most half a cycle per sample, which also keeps the two ranges of PolyBlep from
        // overlapping. A negative frequency holds the phase still.
        const double dt = std::clamp(hzAt(static_cast<double>(i) / rate) / rate, 0.0, 0.5);
        s[i] = static_cast<float>(Oscillator(waveform, phase, dt));
        // Adding up steps, rather than multiplying time by frequency, avoids jumps when the pitch
        // changes. The wrap keeps the phase where Shifted needs it.
        phase += dt;
        phase -= std::floor(phase);
    }
    return w;
}

std::uint32_t XorShift(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

Wave Synth::Tone(Waveform waveform, float hz, double seconds, int rate) {
    return Render(waveform, seconds, rate, [hz](double) { return static_cast<double>(hz); });
}

Wave Synth::Sweep(Waveform waveform, float fromHz, float toHz, double seconds, int rate) {
    // The floor keeps the ratio finite and the base of the power positive.
    const double from = std::max(fromHz, 1e-3f), to = std::max(toHz, 1e-3f);
    const double ratio = to / from;
    return Render(waveform, seconds, rate,
                  [=](double t) { return seconds > 0.0 ? from * std::pow(ratio, t / seconds) : from; });
}

void Synth::SetAudible(bool audible) { gAudible = audible; }
bool Synth::Audible() { return gAudible; }

Wave Synth::Noise(double seconds, NoiseColour colour, std::uint32_t seed, int rate) {
    Wave w = Wave::Silence(seconds, rate);
    if (!gAudible) return w;
    // Xorshift never leaves state 0, so a zero seed is replaced.
    std::uint32_t state = seed != 0 ? seed : 0x9e3779b9u;
    auto white = [&state] { return static_cast<double>(XorShift(state)) / 2147483647.5 - 1.0; };
    auto& s = w.Samples();
    switch (colour) {
        case NoiseColour::White:
            for (float& x : s) x = static_cast<float>(white());
            // White noise already lies within −1…1 and skips the normalising below.
            return w;
        case NoiseColour::Pink: {
            // Paul Kellet's filter: within 0.05 dB of −3 dB per octave above 9 Hz.
            double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
            for (float& x : s) {
                const double v = white();
                b0 = 0.99886 * b0 + v * 0.0555179;
                b1 = 0.99332 * b1 + v * 0.0750759;
                b2 = 0.96900 * b2 + v * 0.1538520;
                b3 = 0.86650 * b3 + v * 0.3104856;
                b4 = 0.55000 * b4 + v * 0.5329522;
                b5 = -0.7616 * b5 - v * 0.0168980;
                x = static_cast<float>(b0 + b1 + b2 + b3 + b4 + b5 + b6 + v * 0.5362);
                // Set after the output is formed, so this term carries the previous sample's
                // noise.
                b6 = v * 0.115926;
            }
            break;
        }
        case NoiseColour::Brown: {
            double b = 0;
            for (float& x : s) {
                b = (b + 0.02 * white()) / 1.02;  // leaky, so it does not drift away
                x = static_cast<float>(b);
            }
            break;
        }
    }
    w.Normalise(1.0f);
    return w;
}

Wave Synth::Note(const Instrument& instrument, float hz, double gate, float velocity, int rate) {
    // Worked out before the audible check, so that a silent note lasts as long as a sounding one.
    const double seconds = instrument.envelope.Length(std::max(gate, 0.0));
    if (!gAudible) return Wave::Silence(seconds, rate);
    auto pitched = [&](float cents) {
        const double base = hz * std::pow(2.0, cents / 1200.0);
        if (instrument.vibratoHz <= 0.0f || instrument.vibratoCents == 0.0f)
            return Render(instrument.waveform, seconds, rate, [base](double) { return base; });
        const double depth = instrument.vibratoCents / 1200.0 * std::numbers::ln2;  // 2^x = e^(x ln 2)
        // A depth of 50 cents swings 440 Hz between about 427.5 and 452.9 Hz.
        const double wobble = TwoPi * instrument.vibratoHz;
        return Render(instrument.waveform, seconds, rate,
                      [=](double t) { return base * std::exp(depth * std::sin(wobble * t)); });
    };
    // The two oscillators sit half the detune below and above the pitch, each at half gain so that
    // their sum does not get louder.
    Wave w = instrument.detuneCents != 0.0f ? pitched(-instrument.detuneCents / 2)
                                                  .Gain(0.5f)
                                                  .Mix(pitched(instrument.detuneCents / 2), 0.0, 0.5f)
                                            : pitched(0.0f);
    auto& s = w.Samples();
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] *= instrument.envelope.LevelAt(static_cast<double>(i) / rate, gate);
    if (instrument.lowPassHz > 0.0f) w.LowPass(instrument.lowPassHz);
    return w.Gain(instrument.gain * velocity);
}

float Synth::MidiToHz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

int Synth::Midi(std::string_view name) {
    if (name.empty()) return -1;
    // Semitones above C, because octave numbers change at C, not at A.
    static constexpr int Steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int note = Steps[letter - 'A'];
    std::size_t i = 1;
    // Only later characters count as accidentals, so "bb3" is B flat: 11 - 1 + 48 = 58.
    for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i) note += name[i] == '#' ? 1 : -1;
    if (i >= name.size()) return -1;
    bool negative = false;
    if (name[i] == '-') {
        negative = true;
        ++i;
    }
    // Exactly one digit must remain; the length test comes first, so a name ending in '-' is
    // refused without reading past it.
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
    const int octave = (name[i] - '0') * (negative ? -1 : 1);
    const int midi = (octave + 1) * 12 + note;
    return midi >= 0 && midi <= 127 ? midi : -1;
}

}  // namespace engine
