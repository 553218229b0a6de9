/*
 * Plays voices on SDL_mixer channels. Open starts the device and builds an Impl, whose destructor
 * shuts it down again; CreateVoice ties an id to a channel, and Play converts the clip through
 * ChunkFor, or finds the earlier conversion, before starting the channel. Whether a voice sounds
 * is asked of the mixer, while its position comes from clock readings taken by Play, Pause and
 * Resume. The open flag and the headroom are shared by the whole process, which fits the single
 * device the mixer has.
 */
#include "engine/backend/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/app/Log.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Limiter.h"

namespace engine {
namespace {

// Set by Open once the mixer runs and cleared at the end of ~Impl, so a new backend can open after
// the old one is destroyed.
bool gDeviceOpen = false;

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

float gHeadroom = 1.0f;

// Clamps first, then scales: at a headroom of 0.5 a volume of 1 gives 64 of the mixer's 128, and
// so does a volume of 3.
int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * gHeadroom * MIX_MAX_VOLUME));
}

// The mixer hands the summed buffer here before it goes to the device.
void LimitMasterBus(void* limiter, Uint8* stream, int bytes) {
    static_cast<Limiter*>(limiter)->Process(reinterpret_cast<std::int16_t*>(stream),
                                            static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

}  // namespace

struct SdlAudioBackend::Impl {
    struct Converted {
        std::weak_ptr<const SoundClip> clip;
        std::vector<Uint8> pcm;  // owned here; the chunk only points at it
        Mix_Chunk* chunk = nullptr;
    };
    struct Voice {
        int channel = 0;
        SoundClipPtr clip;  // keeps the converted copy alive while it may sound
        bool loop = false;
        double startedAt = 0.0;   // real time of the last start or resume
        double heldBefore = 0.0;  // seconds played before the last pause
    };

    int frequency = 0;
    Uint16 format = AUDIO_S16SYS;
    int channels = 0;
    int allocated = 0;
    int nextChannel = 0;
    std::vector<int> freeChannels;
    std::unordered_map<VoiceId, Voice> voices;
    VoiceId nextVoice = 1;
    std::unordered_map<const SoundClip*, Converted> converted;
    std::unique_ptr<Limiter> limiter;

    ~Impl() {
        // The order matters: the callback is detached while the limiter still exists, channels are
        // halted before the chunks they read are freed, and the chunks go before the mixer closes.
        // The pcm buffers and the limiter are members, so they outlive this body.
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& [key, c] : converted) Mix_FreeChunk(c.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gDeviceOpen = false;
    }

    Voice* Find(VoiceId id) {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }

    AudioBackend::VoiceState StateOf(const Voice& v) const {
        // Mix_Playing also counts a paused channel as playing, so it can only rule out Stopped;
        // Mix_Paused then tells the other two apart.
        if (!Mix_Playing(v.channel)) return VoiceState::Stopped;
        return Mix_Paused(v.channel) ? VoiceState::Paused : VoiceState::Playing;
    }

    // A voice holds its clip by shared pointer, so a clip that may still sound is not expired and
    // its chunk stays.
    void ForgetDeadClips() {
        for (auto it = converted.begin(); it != converted.end();) {
            if (it->second.clip.expired()) {
                Mix_FreeChunk(it->second.chunk);
                it = converted.erase(it);
            } else {
                ++it;
            }
        }
    }

    Mix_Chunk* ChunkFor(const SoundClipPtr& clip) {
        // The map is keyed by address, and a new clip may be allocated where a dead one was;
        // sweeping first keeps it from getting the old clip's sound.
        ForgetDeadClips();
        if (auto it = converted.find(clip.get()); it != converted.end()) return it->second.chunk;

        const bool isFloat = clip->SampleFormat() == SoundClip::Format::Float32;
        const void* data = isFloat ? static_cast<const void*>(clip->FloatSamples().data())
                                   : static_cast<const void*>(clip->Int16Samples().data());
        const std::size_t bytes = isFloat ? clip->FloatSamples().size() * sizeof(float)
                                          : clip->Int16Samples().size() * sizeof(std::int16_t);
        SDL_AudioStream* stream =
            SDL_NewAudioStream(isFloat ? AUDIO_F32SYS : AUDIO_S16SYS, static_cast<Uint8>(clip->Channels()),
                               clip->SampleRate(), format, static_cast<Uint8>(channels), frequency);
        if (!stream) {
            Log::Error("audio: clip \"" + clip->Name() + "\" cannot be converted for the device (" +
                       SDL_GetError() + "); it plays silent");
            return nullptr;
        }
        Converted c;
        c.clip = clip;
        // The flush makes the stream release the tail its resampler holds back; without it the end
        // of the clip could be missing. As a size example, one second of mono 16-bit sound at
        // 22050 Hz is 44100 bytes and becomes about 176400 for a 44100 Hz stereo device.
        if (SDL_AudioStreamPut(stream, data, static_cast<int>(bytes)) == 0 &&
            SDL_AudioStreamFlush(stream) == 0) {
            c.pcm.resize(static_cast<std::size_t>(std::max(SDL_AudioStreamAvailable(stream), 0)));
            const int got = SDL_AudioStreamGet(stream, c.pcm.data(), static_cast<int>(c.pcm.size()));
            c.pcm.resize(static_cast<std::size_t>(std::max(got, 0)));
        }
        SDL_FreeAudioStream(stream);
        // Mix_QuickLoad_RAW does not copy the samples, so pcm has to stay alive and unresized as
        // long as the chunk. A failure is not remembered: the next Play of this clip converts and
        // logs again.
        if (c.pcm.empty() ||
            !(c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size())))) {
            Log::Error("audio: clip \"" + clip->Name() + "\" gave no sound for the device (" +
                       SDL_GetError() + "); it plays silent");
            return nullptr;
        }
        // Moving the vector hands over its heap buffer, so the chunk's pointer into it stays
        // valid.
        return converted.emplace(clip.get(), std::move(c)).first->second.chunk;
    }
};

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(const Settings& settings) {
    if (gDeviceOpen) {
        Log::Warning("audio: the sound device is already open; close the other SDL backend first");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("audio: no sound device (") + SDL_GetError() + "); the game runs silent");
        return nullptr;
    }
    if (Mix_OpenAudioDevice(settings.frequency, AUDIO_S16SYS, settings.channels, settings.chunkSize, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        Log::Warning(std::string("audio: the sound device does not open (") + Mix_GetError() +
                     "); the game runs silent");
        // Balances the SDL_InitSubSystem above; no Impl exists yet to do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    gDeviceOpen = true;
    // Created only once the device is open, because its destructor closes the mixer and the audio
    // subsystem.
    auto impl = std::make_unique<Impl>();
    // The device may have been granted another rate or channel count than asked for; conversion
    // and the limiter need the real values.
    Mix_QuerySpec(&impl->frequency, &impl->format, &impl->channels);
    impl->allocated = Mix_AllocateChannels(16);
    gHeadroom = std::clamp(settings.headroom, 0.0f, 1.0f);
    // LimitMasterBus reads the buffer as 16-bit samples, so another format goes without a limiter.
    if (settings.limit && impl->format == AUDIO_S16SYS) {
        impl->limiter = std::make_unique<Limiter>(impl->frequency, impl->channels, settings.ceiling);
        Mix_SetPostMix(LimitMasterBus, impl->limiter.get());
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info("audio: " + std::string(driver ? driver : "?") + " device at " +
              std::to_string(impl->frequency) + " Hz, " + std::to_string(impl->channels) + " channels");
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::move(impl)));
}

bool SdlAudioBackend::Install(const Settings& settings) {
    auto backend = Open(settings);
    if (!backend) return false;
    Audio::UseBackend(std::move(backend));
    return true;
}

SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
SdlAudioBackend::~SdlAudioBackend() = default;

AudioBackend::VoiceId SdlAudioBackend::CreateVoice() {
    Impl& m = *impl_;
    int channel;
    // Channels of destroyed voices are used again before new ones are taken. Otherwise the pool
    // doubles when it runs out: with 16 allocated, channel 16 makes it 32.
    if (!m.freeChannels.empty()) {
        channel = m.freeChannels.back();
        m.freeChannels.pop_back();
    } else {
        channel = m.nextChannel++;
        if (channel >= m.allocated) m.allocated = Mix_AllocateChannels(std::max(16, m.allocated * 2));
    }
    // A reused channel still has the volume of its last voice.
    Mix_Volume(channel, MIX_MAX_VOLUME);
    // Ids count up rather than being reused with the channel, so a stale id does not reach the
    // channel's next voice.
    const VoiceId id = m.nextVoice++;
    m.voices.emplace(id, Impl::Voice{channel, nullptr, false, 0.0, 0.0});
    return id;
}

void SdlAudioBackend::DestroyVoice(VoiceId voice) {
    Impl& m = *impl_;
    Impl::Voice* v = m.Find(voice);
    if (!v) return;
    // Halted before the channel returns to the free list, so the next voice starts on a quiet one.
    Mix_HaltChannel(v->channel);
    m.freeChannels.push_back(v->channel);
    m.voices.erase(voice);
}

void SdlAudioBackend::Play(VoiceId voice, SoundClipPtr clip, bool loop, float volume) {
    Impl::Voice* v = impl_->Find(voice);
    if (!v) return;
    // The old sound stops before its clip is let go, since ChunkFor may free that clip's chunk.
    // From here on, a null or empty clip, a failed conversion or a refused channel leaves the
    // voice stopped with no clip.
    Mix_HaltChannel(v->channel);
    v->clip = nullptr;
    if (!clip || clip->IsEmpty()) return;
    Mix_Chunk* chunk = impl_->ChunkFor(clip);
    if (!chunk) return;
    Mix_Volume(v->channel, MixVolume(volume));
    // The loop argument counts repeats: -1 repeats without end, 0 plays once.
    if (Mix_PlayChannel(v->channel, chunk, loop ? -1 : 0) < 0) {
        Log::Warning("audio: \"" + clip->Name() + "\" does not play (" + Mix_GetError() + ")");
        return;
    }
    v->clip = std::move(clip);
    v->loop = loop;
    v->startedAt = Now();
    v->heldBefore = 0.0;
}

void SdlAudioBackend::Stop(VoiceId voice) {
    if (Impl::Voice* v = impl_->Find(voice)) {
        Mix_HaltChannel(v->channel);
        v->clip = nullptr;
    }
}

void SdlAudioBackend::Pause(VoiceId voice) {
    Impl::Voice* v = impl_->Find(voice);
    if (!v || impl_->StateOf(*v) != VoiceState::Playing) return;
    Mix_Pause(v->channel);
    // Banks the stretch since the last start or resume. After 2 s of play, a 5 s pause and 1 s
    // more, heldBefore is 2 and Position gives 3.
    v->heldBefore += Now() - v->startedAt;
}

void SdlAudioBackend::Resume(VoiceId voice) {
    Impl::Voice* v = impl_->Find(voice);
    if (!v || impl_->StateOf(*v) != VoiceState::Paused) return;
    Mix_Resume(v->channel);
    v->startedAt = Now();
}

void SdlAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (Impl::Voice* v = impl_->Find(voice)) Mix_Volume(v->channel, MixVolume(volume));
}

void SdlAudioBackend::SetPan(VoiceId voice, float pan) {
    Impl::Voice* v = impl_->Find(voice);
    if (!v) return;
    // A balance: the middle leaves both sides at full level, a side fades the other one out.
    pan = std::clamp(pan, -1.0f, 1.0f);
    const auto side = [](float level) {
        return static_cast<Uint8>(std::lround(std::clamp(level, 0.0f, 1.0f) * 255));
    };
    // A pan of 0.5 gives left 128 and right 255, as the right level of 1.5 is clamped to 1.
    Mix_SetPanning(v->channel, side(1.0f - pan), side(1.0f + pan));
}

AudioBackend::VoiceState SdlAudioBackend::State(VoiceId voice) const {
    const Impl::Voice* v = impl_->Find(voice);
    return v ? impl_->StateOf(*v) : VoiceState::Stopped;
}

double SdlAudioBackend::Position(VoiceId voice) const {
    const Impl::Voice* v = impl_->Find(voice);
    if (!v || !v->clip) return 0.0;
    const VoiceState state = impl_->StateOf(*v);
    // A sound that ended by itself still has its clip, so the mixer's state decides here and the
    // position falls back to 0.
    if (state == VoiceState::Stopped) return 0.0;
    const double played = v->heldBefore + (state == VoiceState::Paused ? 0.0 : Now() - v->startedAt);
    const double length = v->clip->Duration();
    // Four seconds into a looping 1.5 s clip gives 1.0. A single play is capped at its length,
    // because the clock can run past the end before the mixer reports it.
    return v->loop ? std::fmod(played, length) : std::min(played, length);
}

int SdlAudioBackend::DeviceFrequency() const { return impl_->frequency; }
int SdlAudioBackend::DeviceChannels() const { return impl_->channels; }
int SdlAudioBackend::ChannelCount() const { return impl_->allocated; }

}  // namespace engine
