/*
 * Synthesises the title screen's music and coin sounds from note data. Each maker returns a Wave
 * at the shared rate R; Clip levels it to a peak and turns it into a named clip, kept in the cache
 * under that name. Entries ties each clip to its loop flag and volume, and a clip's place in that
 * list is its sound number, so the order must not change.
 */
#include "content/sound/TitleSounds.h"

#include <string>

#include "content/kit/ContentCache.h"
#include "engine/audio/NoteSequence.h"
#include "engine/audio/Synth.h"

namespace tovira::content {

using engine::NoteSequence;
using engine::Synth;
using engine::Wave;
using Waveform = Synth::Waveform;

namespace {

constexpr int R = PlaySounds::Rate;

const Synth::Instrument Accordion{Waveform::Saw, {0.03f, 0.1f, 0.7f, 0.12f}, 0.4f, 10.0f, 5.0f, 7.0f,
                                  2400.0f};
const Synth::Instrument Pluck{Waveform::Triangle, {0.002f, 0.12f, 0.25f, 0.1f}, 0.5f};
const Synth::Instrument Bell{Waveform::Sine, {0.001f, 0.25f, 0.2f, 0.35f}, 0.6f};

// 8 bars of 3/4 in G at 108, a lilting waltz of a shanty over plucked chords.
Wave Music() {
    // Eight bars of three beats give the 24 beats set below, about 13.3 seconds at 108 a minute. A
    // length such as ":1" carries on to the notes after it until another is given.
    NoteSequence song(108, R);
    song.AddVoice(Accordion,
                  NoteSequence::Parse("D5:1 B4 G4 | A4:2 B4:1 | C5:1 A4 F#4 | G4:3 | "
                                      "D5:1 E5 D5 | C5:2 B4:1 | A4:1 B4 A4 | G4:3"),
                  0.8f)
        .AddVoice(Pluck,
                  NoteSequence::Parse("G2:1 B3 D4 | D2 A3 C4 | D2 A3 C4 | G2 B3 D4 | "
                                      "G2 B3 D4 | C3 E3 G3 | D2 F#3 A3 | G2 B3 D4"),
                  0.6f)
        .SetBeats(24);
    return song.Render(true);
}

Wave Buy() {
    // Three rising bells and a sparkle.
    Wave w = Synth::Note(Bell, Synth::MidiToHz(76), 0.12, 1.0f, R);
    // Enters at 0.09 s while the first bell, 0.12 s long, still sounds, so the three run into one
    // chime.
    w.Mix(Synth::Note(Bell, Synth::MidiToHz(79), 0.12, 1.0f, R), 0.09, 1.0f);
    w.Mix(Synth::Note(Bell, Synth::MidiToHz(84), 0.4, 1.0f, R), 0.18, 1.0f);
    return w;
}

Wave CoinLoop() {
    // A quick ting every tenth of a second, seamless when looped.
    NoteSequence trickle(600, R);
    // At 600 beats a minute one beat lasts 0.1 s, so these four notes make a 0.4 s loop.
    trickle.AddVoice(Bell, NoteSequence::Parse("E6:1 B6 G6 B6"), 0.7f, 0.5f);
    return trickle.Render(true);
}

Wave CoinEnd() {
    Wave w = Synth::Note(Bell, Synth::MidiToHz(88), 0.2, 1.0f, R);
    w.Mix(Synth::Note(Bell, Synth::MidiToHz(83), 0.5, 0.8f, R), 0.08, 1.0f);
    return w;
}

engine::SoundClipPtr Clip(const std::string& name, Wave (*make)(), float peak) {
    return ContentCache::Get<const engine::SoundClip>("clip/" + name,
                                                      [&] { return make().Normalise(peak).ToClip(name); });
}

}  // namespace

std::vector<PlaySounds::Entry> TitleSounds::Entries() {
    return {
        {Clip("title-bgm", Music, 0.75f), true, 0.6f},
        {Clip("buy", Buy, 0.9f), false, 1.0f},
        {Clip("coin-loop", CoinLoop, 0.7f), true, 0.7f},
        {Clip("coin-end", CoinEnd, 0.9f), false, 1.0f},
    };
}

}  // namespace tovira::content
