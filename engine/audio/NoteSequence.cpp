/*
 * Holds voices as rows of notes timed in beats and mixes them into one wave. Parse turns text into
 * such rows, AddVoice and AddHits store them, and Render walks each voice with its own beat clock,
 * turning beats into seconds by the tempo. Nothing is synthesised before Render, which leaves the
 * sequence unchanged, so one piece can be rendered both as a loop and with its tail.
 */
#include "engine/audio/NoteSequence.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/app/Log.h"

namespace engine {

// The replacement also keeps BeatSeconds from dividing by zero.
NoteSequence::NoteSequence(float bpm, int rate) : bpm_(bpm > 0.0f ? bpm : 120.0f), rate_(rate) {
    if (bpm <= 0.0f)
        Log::Error("NoteSequence: a tempo of " + std::to_string(bpm) + " bpm cannot play; using 120");
}

NoteSequence& NoteSequence::AddVoice(const Synth::Instrument& instrument, std::vector<Note> notes, float gain,
                                     float gate) {
    // The wave here only fills the sample slot; Render reads it for hit voices alone.
    voices_.push_back(
        Voice{instrument, false, Wave(rate_), std::move(notes), gain, std::clamp(gate, 0.0f, 1.0f)});
    return *this;
}

NoteSequence& NoteSequence::AddHits(Wave sample, std::vector<Note> notes, float gain) {
    voices_.push_back(Voice{{}, true, std::move(sample), std::move(notes), gain, 1.0f});
    return *this;
}

NoteSequence& NoteSequence::SetBeats(float beats) {
    // A negative length becomes 0, which Beats reads as "use the longest voice".
    beats_ = std::max(beats, 0.0f);
    return *this;
}

float NoteSequence::VoiceBeats(const Voice& voice) {
    float beats = 0.0f;
    // Negative lengths count as 0 here and in Render's clock; the two must agree or the total
    // would not match where the notes fall.
    for (const Note& n : voice.notes) beats += std::max(n.beats, 0.0f);
    return beats;
}

float NoteSequence::Beats() const {
    if (beats_ > 0.0f) return beats_;
    float beats = 0.0f;
    for (const Voice& v : voices_) beats = std::max(beats, VoiceBeats(v));
    return beats;
}

Wave NoteSequence::Render(bool loop) const {
    const double beatSeconds = BeatSeconds();
    const float total = Beats();
    Wave out = Wave::Silence(total * beatSeconds, rate_);
    for (const Voice& v : voices_) {
        double beat = 0.0;
        for (const Note& n : v.notes) {
            const double at = beat * beatSeconds;
            // Advances before the skips below, so rests and unplayed notes still take their time.
            beat += std::max(n.beats, 0.0f);
            if (n.rest || n.beats <= 0.0f) continue;
            // Start times never go back, so the rest of this voice would also begin past the end.
            if (at >= total * beatSeconds) break;
            // Silence mixed into a loop's fixed length changes nothing.
            if (loop && !Synth::Audible()) continue;
            // Velocity is left at 1 here and applied with the gain when mixing, the same for notes
            // and hits. At 120 bpm a beat is 0.5 s, so a 2-beat note with gate 0.9 is held for 0.9
            // s.
            const Wave sound =
                v.hits ? v.sample
                       : Synth::Note(v.instrument, n.hz, n.beats * beatSeconds * v.gate, 1.0f, rate_);
            if (loop)
                out.MixWrapped(sound, at, v.gain * n.velocity);
            else
                out.Mix(sound, at, v.gain * n.velocity);
        }
    }
    return out;
}

std::vector<NoteSequence::Note> NoteSequence::Parse(std::string_view text) {
    std::vector<Note> notes;
    float beats = 1.0f;
    auto number = [](std::string_view s, float& value) {
        if (s.empty()) return false;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        // The whole text must be used up, so "2x" is refused rather than read as 2.
        return ec == std::errc() && end == s.data() + s.size();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto isSeparator = [](char c) {
            return c == ' ' || c == ',' || c == '|' || c == '\t' || c == '\n';
        };
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && !isSeparator(text[j])) ++j;
        const std::string_view token = text.substr(i, j - i);
        i = j;

        std::string_view pitch = token, length, loudness;
        if (const auto at = pitch.find('@'); at != std::string_view::npos) {
            loudness = pitch.substr(at + 1);
            pitch = pitch.substr(0, at);
        }
        if (const auto colon = pitch.find(':'); colon != std::string_view::npos) {
            length = pitch.substr(colon + 1);
            pitch = pitch.substr(0, colon);
        }
        // A token that cannot be read keeps the length before it.
        float len = beats, velocity = 1.0f;
        // An empty length, as in "C4:", counts as not given.
        bool ok = length.empty() || (number(length, len) && len > 0.0f);
        if (ok && !loudness.empty()) ok = number(loudness, velocity) && velocity >= 0.0f;
        float midi = 0.0f;
        // Stays in place when the token fails, so a bad token still fills the previous length and
        // later notes keep their time.
        Note note = Note::Rest(beats);
        if (ok) {
            // Rests and hits are matched first, then note names, then plain numbers from 0 to 127,
            // which may be fractional.
            if (pitch == "r" || pitch == "-")
                note = Note::Rest(len);
            else if (pitch == "x")
                note = Note::Hit(len, velocity);
            else if (const int named = Synth::Midi(pitch); named >= 0)
                note = Note::Midi(static_cast<float>(named), len, velocity);
            else if (number(pitch, midi) && midi >= 0.0f && midi <= 127.0f)
                note = Note::Midi(midi, len, velocity);
            else
                ok = false;
        }
        // Only a readable token passes its length on: "E5:0.5 G5 A5:1 r" gives 0.5, 0.5, 1 and 1.
        // Velocity is not carried over and starts at 1 for each token.
        if (ok) {
            beats = len;
        } else {
            Log::Error("NoteSequence::Parse: \"" + std::string(token) +
                       "\" is not pitch[:beats][@velocity] (for example C#4:0.5@0.8); it plays as a rest");
        }
        notes.push_back(note);
    }
    return notes;
}

}  // namespace engine
