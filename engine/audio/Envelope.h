#pragma once

namespace engine {

/// An attack–decay–sustain–release loudness curve, in seconds and levels 0…1.
/// While the note is held the level rises linearly from 0 to 1 over `attack`, falls linearly to
/// `sustain` over `decay` and stays there; when the note is let go it falls linearly from
/// wherever it was to 0 over `release`. A few milliseconds of attack and release keep notes
/// free of clicks.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.02f;

    /// The level `t` seconds after the note began, for a note held `gate` seconds.
    float LevelAt(double t, double gate) const;
    /// How long a note held `gate` seconds sounds, release included.
    double Length(double gate) const { return gate + release; }
};

}  // namespace engine
