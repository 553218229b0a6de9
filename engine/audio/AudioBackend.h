#pragma once

#include <cstdint>

#include "engine/audio/SoundClip.h"

namespace engine {

/// What plays the sound sources: one voice (a mixer channel) per source, made by
/// `CreateVoice` and kept until `DestroyVoice`. A voice plays one clip at a time; playing a new
/// one replaces the old. Backends are used from the main thread only.
///
/// Voices keep time with the mixer, that is with real time: a game paused by a time scale of 0
/// still hears its music unless the game pauses the voices itself.
class AudioBackend {
public:
    /// 0 is never a voice.
    using VoiceId = std::uint32_t;
    enum class VoiceState { Stopped, Playing, Paused };

    virtual ~AudioBackend() = default;

    /// "null", "sdl", …
    virtual const char* Name() const = 0;

    virtual VoiceId CreateVoice() = 0;
    /// Stops the voice and frees it; its id is not used again for a while but may be reused.
    virtual void DestroyVoice(VoiceId voice) = 0;

    /// Plays `clip` from its start, at `volume` (0…1); a looping clip plays until stopped.
    /// A null or empty clip leaves the voice stopped.
    virtual void Play(VoiceId voice, SoundClipPtr clip, bool loop, float volume) = 0;
    /// Ends the sound and rewinds; a stopped voice stays stopped.
    virtual void Stop(VoiceId voice) = 0;
    /// Holds a playing voice where it is; anything else is left as it is.
    virtual void Pause(VoiceId voice) = 0;
    /// Plays a paused voice on from where it was held; anything else is left as it is.
    virtual void Resume(VoiceId voice) = 0;
    /// Takes effect at once, also while playing.
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    /// Where the voice sounds from, −1 (left) to +1 (right), 0 both sides alike; at once, also
    /// while playing. A backend without stereo ignores it.
    virtual void SetPan(VoiceId voice, float pan) {
        (void)voice;
        (void)pan;
    }

    virtual VoiceState State(VoiceId voice) const = 0;
    /// Seconds into the clip; 0 when stopped.
    virtual double Position(VoiceId voice) const = 0;
};

}  // namespace engine
