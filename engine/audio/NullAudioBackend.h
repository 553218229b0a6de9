#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

/// The backend without a device: headless runs and tests. It plays nothing but keeps every
/// voice's state as a mixer would: positions advance with the engine's real clock
/// (`Time::RealTime`, read whenever a voice is touched or asked about), a clip that does not
/// loop ends at its duration, and a looping one wraps. It also keeps, per voice, the requests
/// it was given, so that tests can read what the game asked for.
class NullAudioBackend final : public AudioBackend {
public:
    const char* Name() const override { return "null"; }

    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void Play(VoiceId voice, SoundClipPtr clip, bool loop, float volume) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPan(VoiceId voice, float pan) override;
    VoiceState State(VoiceId voice) const override;
    double Position(VoiceId voice) const override;

    /// The requests made of a voice, oldest first: "play <clip name>" (with the loop flag as
    /// " loop" after the name when set), "stop", "pause", "resume". Volume changes are not
    /// listed (a fade makes one per frame); read them with `Volume`.
    std::vector<std::string> Requests(VoiceId voice) const;
    /// Forgets the requests of every voice (their state stays).
    void ClearRequests();
    float Volume(VoiceId voice) const;
    float Pan(VoiceId voice) const;
    /// Live voices.
    std::size_t VoiceCount() const { return voices_.size(); }

private:
    struct Voice {
        SoundClipPtr clip;
        bool loop = false;
        float volume = 1.0f;
        float pan = 0.0f;
        VoiceState state = VoiceState::Stopped;
        double position = 0.0;
        std::vector<std::string> requests;
    };

    /// Brings every playing voice up to the real clock.
    void Sync() const;
    Voice* Find(VoiceId voice) const;

    mutable std::unordered_map<VoiceId, Voice> voices_;
    mutable double clock_ = -1.0;  // real time of the last sync; below 0 before the first
    VoiceId nextVoice_ = 1;
};

}  // namespace engine
