#pragma once

#include <cstdint>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SoundClip.h"
#include "engine/scene/Component.h"

namespace engine {

/// Plays one clip on its own voice of the audio backend, so that a source sounds at most once
/// at a time: `Play` of a source that is sounding starts it again from the beginning.
///
/// The clip, loop flag and base volume are set up when the object is built. A change of the
/// loop flag counts from the next `Play`; a change of volume at once. Deactivating or
/// destroying the source's object stops it, and a source that is not active and enabled
/// refuses to play (with a warning). The source keeps time with the mixer (real time), so a
/// time scale of 0 does not hold it; `Pause` does.
class SoundSource : public Component {
public:
    SoundSource() = default;
    explicit SoundSource(SoundClipPtr clip, bool loop = false, float volume = 1.0f);
    ~SoundSource() override;

    const SoundClipPtr& Clip() const { return clip_; }
    /// A different clip stops what the source plays.
    void SetClip(SoundClipPtr clip);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float Volume() const { return volume_; }
    /// Clamped to 0…1.
    void SetVolume(float volume);

    float Pan() const { return pan_; }
    /// −1 left … +1 right, clamped; at once, also while playing.
    void SetPan(float pan);

    /// From the start of the clip.
    void Play();
    void Stop();
    /// Holds a playing source where it is; `Resume` plays it on from there.
    void Pause();
    /// Only a paused source resumes; a stopped one stays stopped.
    void Resume();
    /// Sounding now (not paused, not stopped, not past the end of a clip that does not loop).
    bool IsPlaying() const;
    bool IsPaused() const;
    /// Seconds into the clip; 0 when stopped.
    double Position() const;

    /// This source's voice of the current backend; 0 before the source first needs one.
    AudioBackend::VoiceId Voice() const;

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioBackend::VoiceId EnsureVoice();
    AudioBackend::VoiceState State() const;
    void ReleaseVoice();

    SoundClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    float pan_ = 0.0f;
    AudioBackend::VoiceId voice_ = 0;
    std::uint32_t voiceGeneration_ = 0;  // the backend the voice belongs to
};

}  // namespace engine
