/*
 * Drives a SoundSource in a test world against the null audio backend, where time moves only when
 * the world is stepped. The tests call the source, step a number of 1/60 s frames, then read its
 * state and position, or the backend's list of requests for its voice. With a clip of 0.5 s, 30
 * frames are the point at which a sound that does not loop ends.
 */
#include "engine/audio/SoundSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/Wave.h"
#include "tests/support/TestWorld.h"

using engine::Audio;
using engine::NullAudioBackend;
using engine::SoundSource;
using engine::Wave;
using testing::ElementsAre;
using tovira::testing::TestWorld;

namespace {

// Half a second of silence is all a clip needs here: the null backend only keeps time.
engine::SoundClipPtr HalfSecond(const char* name = "beep") { return Wave::Silence(0.5).ToClip(name); }

// Members are initialised in the order they are declared, so the null backend is in place before
// the world and the source exist. Keep that order when adding members.
class SoundSourceTest : public ::testing::Test {
protected:
    NullAudioBackend& audio = Audio::UseNullBackend();
    TestWorld world;
    SoundSource& source = world.Scene().CreateObject("speaker").AddComponent<SoundSource>(HalfSecond());
};

}  // namespace

TEST_F(SoundSourceTest, PositionAdvancesWithRealTimeAndAClipThatDoesNotLoopEndsAtItsDuration) {
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    world.Step(24, 1.0 / 60);  // 0.4 s
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Position(), 0.4, 1e-6);
    world.Step(12, 1.0 / 60);  // 0.6 s
    EXPECT_FALSE(source.IsPlaying());
    // The position goes back to 0 at the end rather than staying at 0.5.
    EXPECT_EQ(source.Position(), 0.0);
}

TEST_F(SoundSourceTest, KeepsPlayingWhileTheGameClockIsFrozen) {
    source.Play();
    // A time scale of 0 freezes game time, yet 18 steps still move the position by 0.3 s: sound
    // follows the unscaled time.
    engine::Time::SetTimeScale(0.0f);
    world.Step(18, 1.0 / 60);
    EXPECT_NEAR(source.Position(), 0.3, 1e-6);
    world.Step(18, 1.0 / 60);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(SoundSourceTest, LoopingClipWrapsAndPlaysOn) {
    source.SetLoop(true);
    source.Play();
    world.Step(72, 1.0 / 60);  // 1.2 s of a 0.5 s clip
    EXPECT_TRUE(source.IsPlaying());
    // 1.2 s is two full passes of 0.5 s plus 0.2 s.
    EXPECT_NEAR(source.Position(), 0.2, 1e-6);
}

TEST_F(SoundSourceTest, LoopChangeCountsFromTheNextPlay) {
    source.Play();
    // Setting the loop flag on a sounding source sends nothing to the backend, as the request list
    // below shows. The 0.6 s that follow therefore end the clip, and only the second Play carries
    // the flag.
    source.SetLoop(true);
    world.Step(36, 1.0 / 60);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    world.Step(36, 1.0 / 60);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_THAT(audio.Requests(source.Voice()), ElementsAre("play beep", "play beep loop"));
}

TEST_F(SoundSourceTest, PauseHoldsThePositionAndResumePlaysOnFromThere) {
    source.Play();
    world.Step(12, 1.0 / 60);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.IsPaused());
    // A full second, twice the clip's length, passes while paused. The position must still be the
    // 0.2 s reached before the pause.
    world.Step(60, 1.0 / 60);
    EXPECT_NEAR(source.Position(), 0.2, 1e-6);
    source.Resume();
    world.Step(12, 1.0 / 60);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Position(), 0.4, 1e-6);
    world.Step(12, 1.0 / 60);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(SoundSourceTest, ResumeAndPauseDoNotStartAStoppedSource) {
    source.Resume();
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    source.Stop();
    source.Pause();
    source.Resume();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.IsPaused());
    // Pause and Resume are passed on even when there is nothing to act on, including the Resume
    // before the first Play; the backend has to leave a stopped voice stopped.
    EXPECT_THAT(audio.Requests(source.Voice()),
                ElementsAre("resume", "play beep", "stop", "pause", "resume"));
}

TEST_F(SoundSourceTest, StopRewindsAndPlayStartsFromTheBeginning) {
    source.Play();
    world.Step(12, 1.0 / 60);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Position(), 0.0);
    source.Play();
    EXPECT_EQ(source.Position(), 0.0);
    world.Step(6, 1.0 / 60);
    source.Play();  // still sounding: starts again
    EXPECT_EQ(source.Position(), 0.0);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(SoundSourceTest, VolumeIsClampedAndReachesAPlayingVoiceAtOnce) {
    source.Play();
    source.SetVolume(0.25f);
    // No step lies between setting and reading, so the volume cannot be waiting for the next
    // frame.
    EXPECT_FLOAT_EQ(audio.Volume(source.Voice()), 0.25f);
    source.SetVolume(3.0f);
    EXPECT_FLOAT_EQ(source.Volume(), 1.0f);
    // Values are limited to 0 to 1: 3.0 became 1 above, and -1.0 becomes 0 here, seen from the
    // backend's side.
    source.SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(audio.Volume(source.Voice()), 0.0f);
}

TEST_F(SoundSourceTest, DeactivatingTheObjectStopsItAndAnInactiveSourceRefusesToPlay) {
    source.Play();
    source.Owner().SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    // Activating the object again does not bring the sound back by itself in this test; it is
    // started with a new Play.
    source.Owner().SetActive(true);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(SoundSourceTest, ADestroyedSourceGivesItsVoiceBack) {
    source.Play();
    EXPECT_EQ(audio.VoiceCount(), 1u);
    engine::Destroy(source.Owner());
    // The voice count is read after a step, which gives the world a frame to carry out the
    // destruction.
    world.Step();
    EXPECT_EQ(audio.VoiceCount(), 0u);
}

TEST_F(SoundSourceTest, AfterABackendChangeTheSourcePlaysOnTheNewOne) {
    source.Play();
    // From here on the requests are read through `fresh`, since `audio` refers to the backend that
    // has just been replaced.
    NullAudioBackend& fresh = Audio::UseNullBackend();
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_THAT(fresh.Requests(source.Voice()), ElementsAre("play beep"));
}

TEST_F(SoundSourceTest, WithoutAClipNothingSounds) {
    source.SetClip(nullptr);
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    // A clip object that exists but was built without any sound data must be refused just like a
    // null one.
    source.SetClip(engine::SoundClipPtr(std::make_shared<engine::SoundClip>()));
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(SoundSourceTest, ANewClipStopsTheOldOne) {
    // Looping rules out that the first clip stops because it reached its end.
    source.SetLoop(true);
    source.Play();
    source.SetClip(HalfSecond("other"));
    EXPECT_FALSE(source.IsPlaying());
}
