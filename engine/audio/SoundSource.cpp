/*
 * Drives one backend voice per source and keeps clip, loop flag, volume and pan itself, so that
 * they outlive the voice. `Voice` tells whether the stored id still belongs to the current
 * backend, `EnsureVoice` makes a new one when it does not, and `ReleaseVoice` gives it back. The
 * volume and pan setters store the value first and pass it on only when there is a voice.
 */
#include "engine/audio/SoundSource.h"

#include <algorithm>

#include "engine/app/Log.h"
#include "engine/audio/Audio.h"
#include "engine/scene/SceneObject.h"

namespace engine {

SoundSource::SoundSource(SoundClipPtr clip, bool loop, float volume)
    : clip_(std::move(clip)), loop_(loop), volume_(std::clamp(volume, 0.0f, 1.0f)) {}

SoundSource::~SoundSource() { ReleaseVoice(); }

void SoundSource::OnCreate() { EnsureVoice(); }

void SoundSource::OnDisable() {
    if (Voice() != 0) Audio::Backend().Stop(voice_);
}

void SoundSource::OnDestroy() { ReleaseVoice(); }

AudioBackend::VoiceId SoundSource::Voice() const {
    // An id means something only to the backend that gave it, so a changed generation turns the
    // stored one into 0.
    return voiceGeneration_ == Audio::Generation() ? voice_ : 0;
}

AudioBackend::VoiceId SoundSource::EnsureVoice() {
    if (Voice() == 0) {
        voice_ = Audio::Backend().CreateVoice();
        voiceGeneration_ = Audio::Generation();
    }
    return voice_;
}

void SoundSource::ReleaseVoice() {
    // A voice of a backend that was replaced went with it.
    if (Voice() != 0) Audio::Backend().DestroyVoice(voice_);
    // Zeroed so that the destructor, running after `OnDestroy`, does not destroy the same voice
    // twice.
    voice_ = 0;
}

AudioBackend::VoiceState SoundSource::State() const {
    const AudioBackend::VoiceId voice = Voice();
    return voice != 0 ? Audio::Backend().State(voice) : AudioBackend::VoiceState::Stopped;
}

void SoundSource::SetClip(SoundClipPtr clip) {
    // Setting the same clip again does not interrupt it.
    if (clip == clip_) return;
    if (Voice() != 0) Audio::Backend().Stop(voice_);
    clip_ = std::move(clip);
}

void SoundSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (Voice() != 0) Audio::Backend().SetVolume(voice_, volume_);
}

void SoundSource::SetPan(float pan) {
    pan_ = std::clamp(pan, -1.0f, 1.0f);
    if (Voice() != 0) Audio::Backend().SetPan(voice_, pan_);
}

void SoundSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("SoundSource on \"" + Owner().Name() +
                     "\" cannot play while it is inactive, disabled or destroyed; activate its object first");
        return;
    }
    const AudioBackend::VoiceId voice = EnsureVoice();
    // A voice just made for a new backend has not been told the pan; the volume goes along with
    // `Play`.
    Audio::Backend().SetPan(voice, pan_);
    Audio::Backend().Play(voice, clip_, loop_, volume_);
}

void SoundSource::Stop() { Audio::Backend().Stop(EnsureVoice()); }
void SoundSource::Pause() { Audio::Backend().Pause(EnsureVoice()); }
void SoundSource::Resume() { Audio::Backend().Resume(EnsureVoice()); }

bool SoundSource::IsPlaying() const { return State() == AudioBackend::VoiceState::Playing; }
bool SoundSource::IsPaused() const { return State() == AudioBackend::VoiceState::Paused; }

double SoundSource::Position() const {
    const AudioBackend::VoiceId voice = Voice();
    return voice != 0 ? Audio::Backend().Position(voice) : 0.0;
}

}  // namespace engine
