/*
 * Imitates playback without sound: voices keep a state and a position that follow real time, and
 * play, stop, pause and resume requests are recorded as text. No timer runs; `Sync` brings all
 * voices up to date before a state or position is read and before playback changes, so elapsed
 * time counts under the state that held during it. Requests for an unknown voice are ignored, and
 * queries about one give stopped, zero or an empty list.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/time/Time.h"

namespace engine {

// Const because queries call it, though it moves the clock and the voices on.
void NullAudioBackend::Sync() const {
    const double now = Time::RealTime();
    // A clock that went back (a new run or test resets it) restarts the count from here.
    const double elapsed = clock_ < 0.0 || now < clock_ ? 0.0 : now - clock_;
    clock_ = now;
    if (elapsed <= 0.0) return;
    for (auto& [id, v] : voices_) {
        if (v.state != VoiceState::Playing) continue;
        const double length = v.clip ? v.clip->Duration() : 0.0;
        v.position += elapsed;
        // Ends a voice without a playable length, and keeps a zero divisor out of the `fmod`
        // below.
        if (length <= 0.0) {
            v.state = VoiceState::Stopped;
            v.position = 0.0;
        } else if (v.loop) {
            // Several rounds may have passed since the last call: a 3 s loop at 2.5 s, synced 4 s
            // later, stands at 0.5 s.
            v.position = std::fmod(v.position, length);
        } else if (v.position >= length) {
            v.state = VoiceState::Stopped;
            v.position = 0.0;
        }
    }
}

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

AudioBackend::VoiceId NullAudioBackend::CreateVoice() {
    Sync();
    const VoiceId id = nextVoice_++;
    voices_.emplace(id, Voice{});
    return id;
}

void NullAudioBackend::DestroyVoice(VoiceId voice) { voices_.erase(voice); }

void NullAudioBackend::Play(VoiceId voice, SoundClipPtr clip, bool loop, float volume) {
    Sync();
    Voice* v = Find(voice);
    if (!v) return;
    // Built before the clip is moved from below. A looping clip named "bgm" gives "play bgm loop";
    // the request is recorded even when the clip is null or empty.
    v->requests.push_back("play " + (clip ? clip->Name() : std::string()) + (loop ? " loop" : ""));
    v->clip = std::move(clip);
    v->loop = loop;
    v->volume = std::clamp(volume, 0.0f, 1.0f);
    v->position = 0.0;
    v->state = v->clip && !v->clip->IsEmpty() ? VoiceState::Playing : VoiceState::Stopped;
}

void NullAudioBackend::Stop(VoiceId voice) {
    Sync();
    Voice* v = Find(voice);
    if (!v) return;
    v->requests.push_back("stop");
    v->state = VoiceState::Stopped;
    v->position = 0.0;
}

void NullAudioBackend::Pause(VoiceId voice) {
    // A clip that ran out since the last call must end first: a 1 s clip paused after 2 s is
    // stopped, not held.
    Sync();
    Voice* v = Find(voice);
    if (!v) return;
    // Recorded even when the voice is not playing and the request changes nothing.
    v->requests.push_back("pause");
    if (v->state == VoiceState::Playing) v->state = VoiceState::Paused;
}

void NullAudioBackend::Resume(VoiceId voice) {
    Sync();
    Voice* v = Find(voice);
    if (!v) return;
    v->requests.push_back("resume");
    if (v->state == VoiceState::Paused) v->state = VoiceState::Playing;
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
    // Needs no `Sync`, as volume does not affect the position, and leaves no entry among the
    // requests.
    if (Voice* v = Find(voice)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

void NullAudioBackend::SetPan(VoiceId voice, float pan) {
    if (Voice* v = Find(voice)) v->pan = std::clamp(pan, -1.0f, 1.0f);
}

float NullAudioBackend::Pan(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->pan : 0.0f;
}

AudioBackend::VoiceState NullAudioBackend::State(VoiceId voice) const {
    Sync();
    const Voice* v = Find(voice);
    return v ? v->state : VoiceState::Stopped;
}

double NullAudioBackend::Position(VoiceId voice) const {
    Sync();
    const Voice* v = Find(voice);
    return v ? v->position : 0.0;
}

// Returns a copy, which stays readable after the voice is destroyed or its requests are cleared.
std::vector<std::string> NullAudioBackend::Requests(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->requests : std::vector<std::string>{};
}

void NullAudioBackend::ClearRequests() {
    // Empties the records alone; voices keep playing and their ids stay valid.
    for (auto& [id, v] : voices_) v.requests.clear();
}

float NullAudioBackend::Volume(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->volume : 0.0f;
}

}  // namespace engine
