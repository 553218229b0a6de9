/*
 * Composes two loops and three jingles from note text and renders them to sound clips. Each piece
 * writes one string per voice, parses it into a NoteSequence beside the drum hits, and renders the
 * whole to a wave, which Clip normalises and caches by name. Voices are tied together by nothing
 * but their beat counts, so the strings of a loop must add up to the same length. The loops set
 * that length themselves and render with true; the jingles render with false.
 */
#include "content/sound/PlayMusic.h"

#include <string>

#include "content/kit/ContentCache.h"
#include "content/sound/PlaySounds.h"
#include "engine/audio/NoteSequence.h"
#include "engine/audio/Synth.h"

namespace tovira::content {

using engine::NoteSequence;
using engine::Synth;
using engine::Wave;
using Waveform = Synth::Waveform;

namespace {

// Instruments, drum hits and songs here share the one rate that the effects use.
constexpr int R = PlaySounds::Rate;

// The band.
const Synth::Instrument Lead{Waveform::Square, {0.008f, 0.08f, 0.55f, 0.08f}, 0.42f, 0.0f, 5.5f, 9.0f,
                             3800.0f};
const Synth::Instrument Whistle{Waveform::Triangle, {0.01f, 0.05f, 0.8f, 0.1f}, 0.5f, 0.0f, 6.0f, 14.0f};
const Synth::Instrument Bass{Waveform::Saw, {0.004f, 0.08f, 0.6f, 0.05f}, 0.55f, 0.0f, 0, 0, 700.0f};
// Plays the off-beat chords of the stage loop, as two voices with one note each.
const Synth::Instrument Chuck{Waveform::Square, {0.002f, 0.05f, 0.25f, 0.04f}, 0.22f, 0.0f, 0, 0, 2200.0f};
const Synth::Instrument Brass{Waveform::Saw, {0.03f, 0.1f, 0.75f, 0.15f}, 0.45f, 14.0f, 5.0f, 6.0f, 2600.0f};

// The pitch drops from 150 to 45 Hz within 0.22 seconds, which is heard as a thump rather than a
// note.
Wave Kick() { return Synth::Sweep(Waveform::Sine, 150, 45, 0.22, R).Shape({0.001f, 0.05f, 0.5f, 0.14f}); }
// Band-passed noise gives the rattle, and a short falling tone, half as long as the noise, gives
// the drum its body.
Wave Snare() {
    Wave w = Synth::Noise(0.16, Synth::NoiseColour::White, 3, R)
                 .BandPass(2500, 0.7f)
                 .Shape({0.001f, 0.03f, 0.3f, 0.1f});
    return w.Mix(Synth::Sweep(Waveform::Triangle, 260, 160, 0.08, R).Shape({0.001f, 0.02f, 0.3f, 0.05f}), 0.0,
                 0.6f);
}
Wave Hat() {
    return Synth::Noise(0.04, Synth::NoiseColour::White, 9, R)
        .HighPass(7000)
        .Shape({0.001f, 0.0f, 1.0f, 0.03f});
}

// Each copy is followed by a bar sign, the last one too: "x" twice gives "x | x | ".
std::string Repeat(const std::string& bar, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += bar + " | ";
    return out;
}

// The stage's chords: root and fifth bouncing in the bass on the beat, and the two upper
// notes of the triad on the off-beats, the hornpipe's lift.
struct Chord {
    const char* name;
    // One bar of four beats. The length after the colon carries on to the notes behind it, so
    // "D2:1 A2 D3 A2" is four notes of one beat.
    const char* bass;
    const char* upper[2];
};
// "GA" is two chords in one bar: the bass moves from G to A at the third beat while the upper
// notes stay on G4 and B4.
constexpr Chord Chords[] = {
    {"D", "D2:1 A2 D3 A2", {"F#4", "A4"}}, {"G", "G2:1 D3 G3 D3", {"G4", "B4"}},
    {"A", "A2:1 E3 A3 E3", {"E4", "A4"}},  {"Bm", "B2:1 F#3 B3 F#3", {"F#4", "B4"}},
    {"Em", "E2:1 B2 E3 B2", {"G4", "B4"}}, {"GA", "G2:1 D3 A2 E3", {"G4", "B4"}},
};

// One bar per chord name in `chords` (names separated by spaces).
template <class Bar>
std::string Bars(const std::string& chords, Bar&& bar) {
    std::string out;
    std::size_t i = 0;
    while (i < chords.size()) {
        std::size_t j = chords.find(' ', i);
        if (j == std::string::npos) j = chords.size();
        const std::string name = chords.substr(i, j - i);
        // Steps over the space. After the last name j is the size, so i ends one past it and the
        // loop stops.
        i = j + 1;
        // A name that is not in the table adds no bar and gives no error; that voice would then
        // run four beats ahead of the others from there on.
        for (const Chord& c : Chords)
            if (name == c.name) out += bar(c) + " | ";
    }
    return out;
}

std::string Bounce(const std::string& chords) {
    return Bars(chords, [](const Chord& c) { return std::string(c.bass); });
}

// `voice` picks one of the chord's two upper notes and must be 0 or 1. Eight half-beat steps fill
// the bar, rest first, so the notes fall at beats 0.5, 1.5, 2.5 and 3.5, between the notes of
// Bounce.
std::string Offbeats(const std::string& chords, int voice) {
    return Bars(chords, [voice](const Chord& c) {
        const std::string n = c.upper[voice];
        return "r:0.5 " + n + ":0.5 r " + n + " r " + n + " r " + n;
    });
}

Wave StageMusic() {
    // Sixteen names, one bar each, make 16 * 4 = 64 beats, the length set at the end. The melody's
    // bars and the drum repeats come to 64 as well; adding a bar means changing all of them.
    const std::string chords = "D D G A D Bm GA D G D Em A G D A D";
    const std::string melody =
        "A4:0.5 D5 F#5 A5 F#5:1 D5 | E5:0.5 F#5 E5 D5 E5:1 A4 | B4:0.5 D5 G5 B5 A5:1 G5 | F#5:0.5 G5 A5 F#5 "
        "E5:2 | "
        "A4:0.5 D5 F#5 A5 D6:1 A5 | B5:0.5 A5 F#5 D5 B4:1 D5 | G5:0.5 F#5 E5 D5 E5 F#5 E5:1 | D5:2 r:1 A4:1 "
        "| "
        "B5:1 A5:0.5 G5 D5:1 G5 | A5:1 F#5:0.5 E5 D5:1 F#5 | G5:0.5 F#5 E5 F#5 G5:1 B5 | A5:1.5 G5:0.5 F#5:1 "
        "E5 | "
        "D6:1 B5:0.5 G5 D6:1 B5 | A5:0.5 B5 A5 F#5 D5:2 | E5:0.5 F#5 G5 A5 B5 C#6 A5:1 | D6:2 r:2";
    // A whistle an octave up doubles the tune in the second half.
    const std::string whistle =
        "r:32 | " +
        std::string(
            "B5:1 A5:0.5 G5 D5:1 G5 | A5:1 F#5:0.5 E5 D5:1 F#5 | G5:0.5 F#5 E5 F#5 G5:1 B5 | A5:1.5 G5:0.5 "
            "F#5:1 E5 | "
            "D6:1 B5:0.5 G5 D6:1 B5 | A5:0.5 B5 A5 F#5 D5:2 | E5:0.5 F#5 G5 A5 B5 C#6 A5:1 | D6:2 r:2");
    // At 140 beats a minute the 64 beats last about 27.4 seconds. The whistle rests for 32 beats,
    // the first eight bars. The kick takes the first and third beat of each bar, the snare the
    // second and fourth, and the hat every half beat.
    NoteSequence song(140, R);
    song.AddVoice(Lead, NoteSequence::Parse(melody), 1.0f, 0.85f)
        .AddVoice(Whistle, NoteSequence::Parse(whistle), 0.45f, 0.9f)
        .AddVoice(Bass, NoteSequence::Parse(Bounce(chords)), 0.9f, 0.7f)
        .AddVoice(Chuck, NoteSequence::Parse(Offbeats(chords, 0)), 1.0f, 0.6f)
        .AddVoice(Chuck, NoteSequence::Parse(Offbeats(chords, 1)), 1.0f, 0.6f)
        .AddHits(Kick(), NoteSequence::Parse(Repeat("x:1 r x r", 16)), 0.9f)
        .AddHits(Snare(), NoteSequence::Parse(Repeat("r:1 x r x", 16)), 0.45f)
        .AddHits(Hat(),
                 NoteSequence::Parse(Repeat("x:0.5@0.6 x@0.3 x@0.6 x@0.3 x@0.6 x@0.3 x@0.6 x@0.3", 16)),
                 0.35f)
        .SetBeats(64);
    return song.Render(true);
}

Wave BossMusic() {
    const std::string riff =
        "A4:0.5 C5 E5 A5 G#5:1 E5 | A5:0.5 G5 F5 E5 D5:1 E5 | F5:0.5 A5 C6 A5 F5:1 C5 | G5:0.5 B5 D6 B5 G5:2 "
        "| "
        "E6:1 D6:0.5 C6 B5:1 A5 | C6:0.5 B5 A5 G5 A5:2 | F5:1 A5 G#5 B5 | E5:0.5 E5 E5 E5 E6:2";
    // One bar of eight half-beat notes, with the high note on the second and fourth beat. Only the
    // first note carries the length; the others inherit it.
    auto ostinato = [](const char* low, const char* high) {
        return std::string(low) + ":0.5 " + low + " " + high + " " + low + " " + low + " " + low + " " +
               high + " " + low + " | ";
    };
    // The seventh bar is written out because it changes from F to E halfway, which the one-root
    // pattern cannot do. The stabs below make the same change on the third beat.
    const std::string bass = ostinato("A2", "A3") + ostinato("A2", "A3") + ostinato("F2", "F3") +
                             ostinato("G2", "G3") + ostinato("A2", "A3") + ostinato("A2", "A3") +
                             "F2:0.5 F2 F3 F2 E2 E2 E3 E2 | " + ostinato("E2", "E3");
    // Low stabs on every bar's first beat make it heavy.
    const std::string stabs =
        "A3:1 r:3 | A3:1 r:3 | F3:1 r:3 | G3:1 r:3 | A3:1 r:3 | A3:1 r:3 | F3:1 r:1 E3:1 r:1 | E3:1 r:3";
    // Eight bars are 32 beats, which last 12 seconds at 160. The kick falls on every beat here,
    // twice as often as in the stage loop.
    NoteSequence song(160, R);
    song.AddVoice(Lead, NoteSequence::Parse(riff), 0.9f, 0.8f)
        .AddVoice(Bass, NoteSequence::Parse(bass), 1.0f, 0.6f)
        .AddVoice(Brass, NoteSequence::Parse(stabs), 0.8f, 0.5f)
        .AddHits(Kick(), NoteSequence::Parse(Repeat("x:1 x x x", 8)), 1.0f)
        .AddHits(Snare(), NoteSequence::Parse(Repeat("r:1 x r x:0.5 x@0.6", 8)), 0.5f)
        .AddHits(Hat(), NoteSequence::Parse(Repeat("x:0.5@0.7 x@0.4 x@0.7 x@0.4 x@0.7 x@0.4 x@0.7 x@0.4", 8)),
                 0.35f)
        .SetBeats(32);
    return song.Render(true);
}

// The top line and its harmony share one instrument, with the harmony at 0.6 so that the tune
// stands out. The low line is played by Bass whatever `voice` is.
Wave Jingle(float bpm, const std::string& top, const std::string& harmony, const std::string& low,
            const Synth::Instrument& voice, const std::string& drums) {
    NoteSequence song(bpm, R);
    song.AddVoice(voice, NoteSequence::Parse(top), 1.0f, 0.9f)
        .AddVoice(voice, NoteSequence::Parse(harmony), 0.6f, 0.9f)
        .AddVoice(Bass, NoteSequence::Parse(low), 0.8f, 0.9f);
    // Empty drum text leaves the snare out altogether.
    if (!drums.empty()) song.AddHits(Snare(), NoteSequence::Parse(drums), 0.4f);
    return song.Render(false);
}

// The name is the cache key as well as the clip's own name, and PlaySounds.cpp uses the same
// "clip/" prefix, so names must be unique across both. `make` is a plain function pointer: a
// lambda passed here cannot capture anything.
engine::SoundClipPtr Clip(const std::string& name, Wave (*make)()) {
    return ContentCache::Get<const engine::SoundClip>("clip/" + name,
                                                      [&] { return make().Normalise(0.85f).ToClip(name); });
}

}  // namespace

engine::SoundClipPtr PlayMusic::Stage() { return Clip("stage-music", StageMusic); }
engine::SoundClipPtr PlayMusic::Boss() { return Clip("boss-music", BossMusic); }

engine::SoundClipPtr PlayMusic::BossClear() {
    // Top, harmony and bass each come to 5.5 beats, which is 2.5 seconds at 132 beats a minute.
    return Clip("boss-clear", [] {
        return Jingle(132, "G4:0.5 C5 E5 G5:1 E5:0.5 G5:2.5", "E4:0.5 G4 C5 E5:1 C5:0.5 E5:2.5",
                      "C3:0.5 E3 G3 C3:1 G2:0.5 C3:2.5", Brass, "x:0.25 x x x r:1 x:0.5 x:2.5");
    });
}

engine::SoundClipPtr PlayMusic::GameOver() {
    // Both upper lines sink by semitones, C5 B4 A#4 A4 and then F4 E4 D#4 D4, with the harmony a
    // fourth below throughout.
    return Clip("game-over", [] {
        return Jingle(124, "C5:0.5 B4 A#4 A4:1 r:0.5 F4:0.5 E4 D#4 D4:2",
                      "G4:0.5 F#4 F4 E4:1 r:0.5 C4:0.5 B3 A#3 A3:2", "C3:2 r:0.5 A2:0.5 G2:1 D2:2", Whistle,
                      "");
    });
}

engine::SoundClipPtr PlayMusic::HiScore() {
    // Top and harmony move in the same rhythm for 4.75 beats, or 1.9 seconds at 150.
    return Clip("hi-score", [] {
        return Jingle(150, "C5:0.25 E5 G5 C6:0.5 G5:0.25 C6 E6:0.5 D6:0.25 E6 G6:2",
                      "G4:0.25 C5 E5 G5:0.5 E5:0.25 G5 C6:0.5 B5:0.25 C6 E6:2",
                      "C3:1 E3:1 G3:0.5 G2:0.5 C3:2", Lead, "x:0.25 x x x:0.5 x:0.25 x x:0.5 x:0.25 x x:2");
    });
}

}  // namespace tovira::content
