#pragma once

#include <string_view>
#include <vector>

#include "engine/audio/Synth.h"
#include "engine/audio/Wave.h"

namespace engine {

/// A short piece of music made in code: a tempo and a few voices, each a row of notes played
/// one after another. Rendered as a loop, the piece has exactly its length in beats and the
/// notes that ring past the end carry on at the start, so the loop has no seam.
///
///     NoteSequence song(120);
///     song.AddVoice(lead, NoteSequence::Parse("E5:0.5 G5 A5:1 r:1"))
///         .AddVoice(bass, NoteSequence::Parse("A2:2 F2:2"), 0.6f)
///         .AddHits(kick, NoteSequence::Parse("x:1 x x x"));
///     auto clip = song.Render(true).Normalise(0.8f).ToClip("title-bgm");
class NoteSequence {
public:
    struct Note {
        float hz = 0.0f;
        float beats = 1.0f;
        float velocity = 1.0f;
        bool rest = false;

        static Note Midi(float number, float beats, float velocity = 1.0f) {
            return {Synth::MidiToHz(number), beats, velocity, false};
        }
        static Note Hz(float hz, float beats, float velocity = 1.0f) { return {hz, beats, velocity, false}; }
        static Note Rest(float beats) { return {0.0f, beats, 0.0f, true}; }
        /// A note without a pitch, for `AddHits`.
        static Note Hit(float beats, float velocity = 1.0f) { return {0.0f, beats, velocity, false}; }
    };

    explicit NoteSequence(float bpm, int rate = Wave::DefaultRate);

    /// A voice of `instrument`; each note is held for `gate` of its length, then released.
    NoteSequence& AddVoice(const Synth::Instrument& instrument, std::vector<Note> notes, float gain = 1.0f,
                           float gate = 0.9f);
    /// A voice that places `sample` (a drum, a pluck) at every note that is not a rest; the
    /// notes' pitches are not used, their velocities are.
    NoteSequence& AddHits(Wave sample, std::vector<Note> notes, float gain = 1.0f);
    /// The length of the piece in beats; without it, the longest voice's. Notes that begin at or
    /// after the end are left out.
    NoteSequence& SetBeats(float beats);

    float Bpm() const { return bpm_; }
    double BeatSeconds() const { return 60.0 / bpm_; }
    float Beats() const;
    double Duration() const { return Beats() * BeatSeconds(); }

    /// As a loop: exactly `Duration()` long, tails wrapped to the start. Otherwise the wave runs
    /// on until the last note has died away.
    Wave Render(bool loop) const;

    /// Notes from text: tokens separated by spaces, commas or bar lines "|", each
    /// `pitch[:beats][@velocity]`. The pitch is a note name ("C4", "F#3", "Bb2"), a MIDI number,
    /// "r" or "-" for a rest, or "x" for a hit without pitch. A token without a length takes the
    /// one before it (1 at first). A token that cannot be read is logged and becomes a rest.
    static std::vector<Note> Parse(std::string_view text);

private:
    struct Voice {
        Synth::Instrument instrument;
        bool hits = false;
        Wave sample;
        std::vector<Note> notes;
        float gain = 1.0f;
        float gate = 0.9f;
    };
    static float VoiceBeats(const Voice& voice);

    float bpm_;
    int rate_;
    float beats_ = 0.0f;  // 0: the longest voice's
    std::vector<Voice> voices_;
};

}  // namespace engine
