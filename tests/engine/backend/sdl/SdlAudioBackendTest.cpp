/*
 * Runs the SDL audio backend without sound hardware by choosing SDL's driver through the
 * environment: an invalid one to make opening fail, and the dummy one to play for real. Playback
 * runs on another thread in real time, so the tests poll voice states with a time limit instead of
 * stepping a clock. In each test the driver is chosen before the backend is opened, and being
 * declared first it is also restored last, after the backend has closed.
 */
#include "engine/backend/sdl/SdlAudioBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Log.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "tests/support/LogCapture.h"

using engine::Audio;
using engine::AudioBackend;
using engine::SdlAudioBackend;
using State = engine::AudioBackend::VoiceState;

namespace {

// Picks the SDL audio driver for the test and puts the previous choice back afterwards.
class AudioDriver {
public:
    explicit AudioDriver(const char* driver) {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) previous_ = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriver() {
        // An empty `previous_` means there was no value to keep, so the variable is removed again.
        if (previous_.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", previous_.c_str(), 1);
    }

private:
    std::string previous_;
};

// Waits on the real clock (the mixer plays on its own thread) until `done`, at most `limit`.
template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    // The steady clock is not affected by changes to the system time, so the limit holds.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The condition is tested before the limit, so it is tried at least once, and true is
        // returned as soon as a poll finds it met.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST(SdlAudioBackend, WithoutADeviceItWarnsAndTheNullBackendStays) {
    // Gives Install a known backend to leave in place when it fails.
    Audio::UseNullBackend();
    AudioDriver driver("no-such-driver");
    const tovira::testing::LogCapture log({engine::LogType::Warning},
                                          tovira::testing::LogCapture::Console::AsIs);
    EXPECT_FALSE(SdlAudioBackend::Install());
    EXPECT_STREQ(Audio::Backend().Name(), "null");
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find("runs silent"), std::string::npos) << log.messages[0];
}

TEST(SdlAudioBackend, PlaysEndsLoopsPausesAndStopsOnTheDummyDevice) {
    AudioDriver driver("dummy");
    auto backend = SdlAudioBackend::Open();
    ASSERT_TRUE(backend);
    EXPECT_GT(backend->DeviceFrequency(), 0);

    // A mono float clip at another rate than the device's, so the conversion is used.
    const auto blip = engine::Synth::Tone(engine::Synth::Waveform::Sine, 440, 0.05, 22050).ToClip("blip");
    const AudioBackend::VoiceId once = backend->CreateVoice();
    const AudioBackend::VoiceId loop = backend->CreateVoice();
    backend->Play(once, blip, false, 1.0f);
    backend->Play(loop, blip, true, 0.5f);
    EXPECT_EQ(backend->State(once), State::Playing);
    // The clip lasts 50 ms, so the limit of three seconds is only reached if the voice never
    // stops. The looping voice plays the same clip and must outlast it.
    EXPECT_TRUE(WaitFor([&] { return backend->State(once) == State::Stopped; }));
    EXPECT_EQ(backend->State(loop), State::Playing);

    backend->Pause(loop);
    EXPECT_EQ(backend->State(loop), State::Paused);
    const double held = backend->Position(loop);
    // Long enough for a voice that was still running to move on, which makes the exact comparison
    // below meaningful.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_DOUBLE_EQ(backend->Position(loop), held);
    backend->Resume(loop);
    EXPECT_EQ(backend->State(loop), State::Playing);
    backend->Stop(loop);
    EXPECT_EQ(backend->State(loop), State::Stopped);
    // Resume continues only a paused voice; after Stop it must not start the clip again.
    backend->Resume(loop);
    EXPECT_EQ(backend->State(loop), State::Stopped);

    // An int16 stereo clip, and a null one that leaves the voice silent.
    const auto stereo =
        std::make_shared<engine::SoundClip>("stereo", 44100, 2, std::vector<std::int16_t>(8820, 1000));
    // 8820 values over two channels are 4410 frames, 0.1 s at 44100 Hz.
    backend->Play(once, stereo, false, 1.0f);
    EXPECT_EQ(backend->State(once), State::Playing);
    // The voice is still sounding at this point, so playing a null clip has to stop what was
    // there.
    backend->Play(once, nullptr, false, 1.0f);
    EXPECT_EQ(backend->State(once), State::Stopped);
}

TEST(SdlAudioBackend, EveryVoiceHasItsOwnChannelAndFreedChannelsAreReused) {
    AudioDriver driver("dummy");
    auto backend = SdlAudioBackend::Open();
    ASSERT_TRUE(backend);
    // `backend` is still open here, which is why the second Open returns nothing.
    EXPECT_FALSE(SdlAudioBackend::Open());  // one device at a time
    std::vector<AudioBackend::VoiceId> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(backend->CreateVoice());
    EXPECT_GE(backend->ChannelCount(), 40);
    const auto clip = engine::Wave::Silence(1.0).ToClip("hum");
    // Looping keeps the voices playing however long the test takes, so a stopped one means it lost
    // its channel.
    for (auto v : voices) backend->Play(v, clip, true, 1.0f);
    for (auto v : voices) EXPECT_EQ(backend->State(v), State::Playing);
    const int channels = backend->ChannelCount();
    for (int i = 0; i < 10; ++i) backend->DestroyVoice(voices[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 10; ++i) backend->CreateVoice();
    // Ten voices were given back and ten created. An unchanged count shows that the new ones took
    // over the freed channels instead of adding more.
    EXPECT_EQ(backend->ChannelCount(), channels);
    // The thirty voices that were kept must not have been disturbed by that reuse.
    for (std::size_t i = 10; i < voices.size(); ++i) EXPECT_EQ(backend->State(voices[i]), State::Playing);
}
