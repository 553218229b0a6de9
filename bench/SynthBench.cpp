// What making the sounds in code costs at start-up: a typical effect and a music loop.
#include <benchmark/benchmark.h>

#include "engine/audio/NoteSequence.h"
#include "engine/audio/Synth.h"

using engine::NoteSequence;
using engine::Synth;
using engine::Wave;

static void BM_SynthEffect(benchmark::State& state) {
    for (auto _ : state) {
        // The value returned by the Mix, Shape and LowPass chain is dropped, so those calls change
        // boom in place. It is made afresh on each pass, or the effects would pile up.
        Wave boom = Synth::Noise(0.8, Synth::NoiseColour::Brown, 3);
        boom.Mix(Synth::Sweep(Synth::Waveform::Sine, 120, 40, 0.5))
            .Shape({0.002f, 0.2f, 0.4f, 0.4f})
            .LowPass(1800);
        benchmark::DoNotOptimize(boom.Normalise(0.9f).ToClip("explosion"));
    }
}
BENCHMARK(BM_SynthEffect)->Unit(benchmark::kMillisecond);

// 16 bars of 4/4 at 120 bpm (32 s) with lead, bass, pad and drums.
static void BM_SynthMusicLoop(benchmark::State& state) {
    // Instruments, drum waves and note strings are made once, outside the timed loop. The loop
    // pays for parsing the strings, rendering, normalising and making the clip.
    const Synth::Instrument lead{
        Synth::Waveform::Square, {0.01f, 0.1f, 0.6f, 0.15f}, 0.5f, 8.0f, 5.0f, 10.0f, 4000.0f};
    const Synth::Instrument bass{Synth::Waveform::Saw, {0.005f, 0.1f, 0.7f, 0.08f}, 0.6f, 0, 0, 0, 900.0f};
    const Synth::Instrument pad{Synth::Waveform::Triangle, {0.2f, 0.3f, 0.7f, 0.6f}, 0.3f, 12.0f};
    const Wave kick = Synth::Sweep(Synth::Waveform::Sine, 150, 45, 0.25).Shape({0.001f, 0.05f, 0.5f, 0.15f});
    const Wave hat =
        Synth::Noise(0.05, Synth::NoiseColour::White, 9).HighPass(7000).Shape({0.001f, 0, 1, 0.04f});
    std::string melody, low, chords, beat, hats;
    for (int bar = 0; bar < 16; ++bar) {
        // Each string must add exactly four beats a bar, or the voices drift apart. A note without
        // a length takes the one before it, so the melody is 0.5 + 0.5 + 1 + 0.5 + 0.5 + 1 = 4.
        // The closing space keeps bars apart.
        melody += "E5:0.5 G5 A5:1 G5:0.5 E5 D5:1 ";
        low += "A2:1 A2 F2 G2 ";
        chords += "A3:4 ";
        beat += "x:1 x x x ";
        hats += "r:0.5 x@0.5 r x@0.5 r x@0.5 r x@0.5 ";
    }
    for (auto _ : state) {
        NoteSequence song(120);
        song.AddVoice(lead, NoteSequence::Parse(melody))
            .AddVoice(bass, NoteSequence::Parse(low))
            .AddVoice(pad, NoteSequence::Parse(chords))
            .AddHits(kick, NoteSequence::Parse(beat))
            .AddHits(hat, NoteSequence::Parse(hats), 0.4f);
        benchmark::DoNotOptimize(song.Render(true).Normalise(0.8f).ToClip("bgm"));
    }
}
BENCHMARK(BM_SynthMusicLoop)->Unit(benchmark::kMillisecond);
