#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

/// Sound through SDL2_mixer: one mixer channel per voice, each clip converted once to the
/// device's format (the converted copy is kept while the clip lives), the voice volume mapped
/// linearly onto the mixer's 0…128 under a common headroom, a voice's pan as a balance between
/// the sides, and a limiter on the master bus. One device at a time: a second `Open` is refused.
///
/// Positions are counted on the real clock from the moment a voice starts, held while it is
/// paused; the mixer itself says when a sound has ended.
class SdlAudioBackend final : public AudioBackend {
public:
    struct Settings {
        int frequency = 44100;
        int channels = 2;
        /// Frames per mixer buffer: smaller answers sooner, larger is safer on slow machines.
        int chunkSize = 1024;
        /// Every voice's volume is scaled by this, so that several loud sounds at once stay
        /// below full scale.
        float headroom = 0.5f;
        /// A limiter on the master bus holds what still stacks up below `ceiling` (in full
        /// scale), so that no sample reaches full scale.
        bool limit = true;
        float ceiling = 0.89f;
    };

    /// Opens the sound device; null, with a warning in the log, when there is none (a machine
    /// without sound, or SDL_AUDIODRIVER naming a driver that cannot start).
    static std::unique_ptr<SdlAudioBackend> Open(const Settings& settings);
    static std::unique_ptr<SdlAudioBackend> Open() { return Open(Settings{}); }
    /// Opens the device and makes it the engine's backend; without a device the null backend
    /// stays and the game runs silent. True when the device is in use.
    static bool Install(const Settings& settings);
    static bool Install() { return Install(Settings{}); }

    ~SdlAudioBackend() override;

    const char* Name() const override { return "sdl"; }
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

    /// The device's format as opened (it may differ from the settings asked for).
    int DeviceFrequency() const;
    int DeviceChannels() const;
    /// Mixer channels allocated (grows as voices are made; never shrinks).
    int ChannelCount() const;

private:
    struct Impl;
    explicit SdlAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
