/*
 * Computes a note's level from the held curve up to the gate and a linear release after it.
 */
#include "engine/audio/Envelope.h"

#include <algorithm>

namespace engine {
namespace {

// The held part: attack, decay, sustain.
double Held(const Envelope& e, double t) {
    if (t <= 0.0) return e.attack > 0.0f ? 0.0 : 1.0;
    if (t < e.attack) return t / e.attack;
    t -= e.attack;
    if (t < e.decay) return 1.0 - (1.0 - e.sustain) * (t / e.decay);
    return e.sustain;
}

}  // namespace

float Envelope::LevelAt(double t, double gate) const {
    if (t < 0.0) return 0.0f;
    gate = std::max(gate, 0.0);
    if (t < gate) return static_cast<float>(Held(*this, t));
    // The release starts from the level reached, not from `sustain`: with attack 0.1 and gate 0.05
    // it falls from 0.5, without a jump.
    const double fromLevel = Held(*this, gate);
    if (release <= 0.0f) return t == gate ? static_cast<float>(fromLevel) : 0.0f;
    const double r = (t - gate) / release;
    return r >= 1.0 ? 0.0f : static_cast<float>(fromLevel * (1.0 - r));
}

}  // namespace engine
