/*
 * Checks how SoundManager plays music and effects by number, using a null audio backend that
 * records what each voice was asked to do. Numbers address the sources of the screen given to
 * Setup, while SoundManager::Sound addresses the sources on the manager's own object. The manager
 * remembers one music number, which pausing, resuming, fading and the music switch act on; -1
 * means none. Music and effects have separate switches, stored in SaveData. Tests compare the
 * manager's answers with the recorded requests, so an unwanted restart or stop is noticed even
 * when the end state looks right.
 */
#include "game/presentation/SoundManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Wave.h"
#include "game/core/SaveData.h"
#include "tests/support/TestWorld.h"

using engine::Audio;
using engine::NullAudioBackend;
using engine::SoundSource;
using testing::ElementsAre;
using testing::IsEmpty;
using tovira::GameScreenSound;
using tovira::SaveData;
using tovira::SoundManager;
using tovira::TitleScreenSound;
using tovira::testing::TestWorld;

namespace {

// A persistent manager with the common click, and a play screen with its 16 sources: music
// (0, 9) and rain (14) loop, as the scene sets them up.
class SoundManagerTest : public ::testing::Test {
protected:
    // Declared first so that the null backend is in place before the world and its sources are
    // created.
    NullAudioBackend& audio = Audio::UseNullBackend();
    TestWorld world;
    SoundManager* sm = nullptr;
    SoundSource* click = nullptr;
    // Plain pointers to components owned by the scene; they must not be used once the game screen
    // is destroyed.
    std::vector<SoundSource*> game;

    void SetUp() override {
        auto& persistent = world.Scene().CreateObject("SoundManager");
        click = &persistent.AddComponent<SoundSource>(Clip("click", 0.2));
        sm = &persistent.AddComponent<SoundManager>();
        sm->fadeSpeed = 0.5f;
        game = AddScreen("GameScreen", 16, {0, 9, 14});
        // Sources are looked up on the screen's root, so the screen has to be complete before this
        // call.
        sm->Setup(*world.Scene().Find("GameScreen"));
    }

    // Silence is enough, since tests look at positions and requests and not at samples. The name
    // shows up in the recorded requests.
    static engine::SoundClipPtr Clip(const std::string& name, double seconds) {
        return engine::Wave::Silence(seconds).ToClip(name);
    }
    // Adds the sources in number order, so that the index in the returned list is also the sound's
    // number and the clip name ends in it.
    std::vector<SoundSource*> AddScreen(const std::string& name, int count, std::vector<int> looping) {
        auto& root = world.Scene().CreateObject(name);
        std::vector<SoundSource*> sources;
        for (int i = 0; i < count; ++i) {
            const bool loop = std::find(looping.begin(), looping.end(), i) != looping.end();
            sources.push_back(&root.AddComponent<SoundSource>(Clip(name + std::to_string(i), 1.0), loop));
        }
        return sources;
    }
    SoundSource& Game(GameScreenSound n) { return *game[static_cast<std::size_t>(n)]; }
    std::vector<std::string> Requests(const SoundSource& s) const { return audio.Requests(s.Voice()); }
    // Covers the click as well as the screen's sources, so a request that reached the wrong group
    // is found too.
    bool AnySourceWasAsked() const {
        for (const SoundSource* s : game)
            if (!Requests(*s).empty()) return true;
        return !Requests(*click).empty();
    }
};

}  // namespace

// The choice is kept while music is off: number 0 is remembered without a request to any source,
// and the switch starts it later.
TEST_F(SoundManagerTest, WithMusicOffPlayBgmOnlyRemembersAndSwitchingOnStartsThatMusic) {
    sm->SetBgm(false);
    EXPECT_FALSE(sm->Bgm());
    EXPECT_FALSE(SaveData::BgmEnable());
    sm->PlayBgm(GameScreenSound::Bgm);
    EXPECT_FALSE(sm->IsPlaying(GameScreenSound::Bgm));
    EXPECT_EQ(sm->BgmNo(), 0);
    EXPECT_FALSE(AnySourceWasAsked());

    sm->SetBgm(true);
    EXPECT_TRUE(SaveData::BgmEnable());
    EXPECT_TRUE(sm->IsPlaying(GameScreenSound::Bgm));
}

TEST_F(SoundManagerTest, SwitchingMusicOffStopsItAndSwitchingOnRestartsTheSameMusic) {
    sm->PlayBgm(GameScreenSound::Boss);
    world.Step(30);
    sm->SetBgm(false);
    EXPECT_FALSE(sm->IsPlaying(GameScreenSound::Boss));
    EXPECT_EQ(sm->BgmNo(), 9);
    sm->SetBgm(true);
    EXPECT_TRUE(sm->IsPlaying(GameScreenSound::Boss));
    // Music switched back on begins again from the start, unlike a resume, which keeps the
    // position.
    EXPECT_EQ(Game(GameScreenSound::Boss).Position(), 0.0);
    EXPECT_THAT(Requests(Game(GameScreenSound::Boss)),
                ElementsAre("play GameScreen9 loop", "stop", "play GameScreen9 loop"));
}

// StopBgm also forgets the number, so there is nothing left for ResumeBgm to act on.
TEST_F(SoundManagerTest, StopBgmThenResumeBgmPlaysNothing) {
    sm->PlayBgm(GameScreenSound::Bgm);
    sm->StopBgm();
    EXPECT_EQ(sm->BgmNo(), -1);
    sm->ResumeBgm();
    EXPECT_FALSE(sm->IsPlaying(GameScreenSound::Bgm));
    EXPECT_THAT(Requests(Game(GameScreenSound::Bgm)), ElementsAre("play GameScreen0 loop", "stop"));
}

TEST_F(SoundManagerTest, PauseHoldsTheMusicAndResumePlaysOnButWithMusicOffBothStaySilent) {
    sm->PlayBgm(GameScreenSound::Bgm);
    world.Step(12);
    sm->PauseBgm();
    world.Step(30);
    EXPECT_FALSE(sm->IsPlaying(GameScreenSound::Bgm));
    sm->ResumeBgm();
    world.Step(6);
    EXPECT_TRUE(sm->IsPlaying(GameScreenSound::Bgm));
    // Twelve steps before the pause and six after it make 18/60 = 0.3 s; the 30 paused steps do
    // not count.
    EXPECT_NEAR(Game(GameScreenSound::Bgm).Position(), 0.3, 1e-6);

    sm->StopBgm();
    sm->SetBgm(false);
    sm->PlayBgm(GameScreenSound::Bgm);
    sm->PauseBgm();
    sm->ResumeBgm();
    world.Step();
    EXPECT_FALSE(sm->IsPlaying(GameScreenSound::Bgm));
}

// A second PlayBgm for music that is already playing sends no new request, so neither the position
// nor a volume set by hand is disturbed.
TEST_F(SoundManagerTest, PlayBgmLeavesMusicThatAlreadyPlaysAndItsVolumeAlone) {
    Game(GameScreenSound::Bgm).SetVolume(0.3f);
    sm->PlayBgm(GameScreenSound::Bgm);
    world.Step(12);
    sm->PlayBgm(GameScreenSound::Bgm);
    EXPECT_NEAR(Game(GameScreenSound::Bgm).Position(), 0.2, 1e-6);
    EXPECT_FLOAT_EQ(Game(GameScreenSound::Bgm).Volume(), 0.3f);
    EXPECT_THAT(Requests(Game(GameScreenSound::Bgm)), ElementsAre("play GameScreen0 loop"));
}

// After StopBgm and a new PlayBgm, pausing and resuming must reach the new music; the old source
// gets no request beyond its stop.
TEST_F(SoundManagerTest, StoppingAndPlayingSwitchesTheMusicAndLaterCallsFollowTheNewOne) {
    sm->PlayBgm(GameScreenSound::Bgm);
    sm->StopBgm();
    sm->PlayBgm(GameScreenSound::Boss);
    EXPECT_FALSE(sm->IsPlaying(GameScreenSound::Bgm));
    EXPECT_TRUE(sm->IsPlaying(GameScreenSound::Boss));
    sm->PauseBgm();
    EXPECT_TRUE(Game(GameScreenSound::Boss).IsPaused());
    sm->ResumeBgm();
    EXPECT_TRUE(sm->IsPlaying(GameScreenSound::Boss));
    EXPECT_THAT(Requests(Game(GameScreenSound::Bgm)), ElementsAre("play GameScreen0 loop", "stop"));
}

// The manager remembers which group its music came from as well as the number. Without that,
// switching music back on could start the screen's source of the same number.
TEST_F(SoundManagerTest, CommonMusicIsRestartedFromTheCommonSourcesWhenMusicIsSwitchedBackOn) {
    sm->PlayBgm(SoundManager::Sound::Click);
    EXPECT_TRUE(sm->IsCommonBgm());
    EXPECT_TRUE(click->IsPlaying());
    sm->SetBgm(false);
    EXPECT_FALSE(click->IsPlaying());
    sm->SetBgm(true);
    EXPECT_TRUE(click->IsPlaying());
    EXPECT_FALSE(sm->IsPlaying(GameScreenSound::Bgm));
    EXPECT_THAT(Requests(Game(GameScreenSound::Bgm)), IsEmpty());
}

// For effects a repeated play is wanted, so it starts over from zero with the new volume. The
// restart is one more play request, with no stop between them.
TEST_F(SoundManagerTest, PlaySeOfASoundStillPlayingRestartsItAtTheGivenVolume) {
    sm->PlaySe(GameScreenSound::Hit, 0.5f);
    world.Step(12);
    sm->PlaySe(GameScreenSound::Hit, 1.0f);
    EXPECT_TRUE(sm->IsPlaying(GameScreenSound::Hit));
    EXPECT_EQ(Game(GameScreenSound::Hit).Position(), 0.0);
    EXPECT_FLOAT_EQ(audio.Volume(Game(GameScreenSound::Hit).Voice()), 1.0f);
    EXPECT_THAT(Requests(Game(GameScreenSound::Hit)), ElementsAre("play GameScreen1", "play GameScreen1"));
}

TEST_F(SoundManagerTest, CommonClickPlaysFromTheManagersOwnObject) {
    sm->PlaySe(SoundManager::Sound::Click, 1.0f);
    EXPECT_TRUE(sm->IsPlaying(SoundManager::Sound::Click));
    // A plain number means the current screen's source, so 0 is not the common click that is
    // playing.
    EXPECT_FALSE(sm->IsPlaying(0));
    sm->StopSe(SoundManager::Sound::Click);
    EXPECT_FALSE(click->IsPlaying());
}

TEST_F(SoundManagerTest, NumbersWithoutASourceAreIgnoredByEveryOperation) {
    // With 16 sources the valid numbers are 0 to 15, so 16 is the first one past the end. The
    // music calls run in sequence because later ones act on the number remembered by PlayBgm.
    for (int n : {16, -1, -7, 1000}) {
        SCOPED_TRACE(n);
        sm->PlaySe(n, 1.0f);
        sm->StopSe(n);
        sm->Volume(n, 0.5f);
        EXPECT_FALSE(sm->IsPlaying(n));
        sm->PlayBgm(n);
        sm->PauseBgm();
        sm->ResumeBgm();
        sm->FadeOut();
        world.Step(3);
        sm->StopBgm();
    }
    // The manager's object has a single source, so number 1 is out of range in the common group
    // too.
    sm->PlaySe(static_cast<SoundManager::Sound>(1), 1.0f);
    EXPECT_FALSE(sm->IsPlaying(static_cast<SoundManager::Sound>(1)));
    EXPECT_FALSE(AnySourceWasAsked());
    // The remembered number of music without a source is kept, as any other.
    sm->PlayBgm(16);
    EXPECT_EQ(sm->BgmNo(), 16);
}

TEST_F(SoundManagerTest, WithEffectsOffPlayStopAndVolumeDoNothingButIsPlayingStillAnswers) {
    sm->PlaySe(GameScreenSound::Rain, 1.0f);
    // Switching effects off does not stop what already sounds: the looping rain plays on, and
    // StopSe cannot end it until effects are on again.
    sm->SetSe(false);
    EXPECT_FALSE(SaveData::SeEnable());
    sm->PlaySe(GameScreenSound::Item1, 1.0f);
    sm->PlaySe(SoundManager::Sound::Click, 1.0f);
    sm->StopSe(GameScreenSound::Rain);
    sm->Volume(GameScreenSound::Rain, 0.2f);
    sm->Volume(SoundManager::Sound::Click, 0.2f);
    EXPECT_FALSE(sm->IsPlaying(GameScreenSound::Item1));
    EXPECT_FALSE(click->IsPlaying());
    EXPECT_TRUE(sm->IsPlaying(GameScreenSound::Rain));
    EXPECT_FLOAT_EQ(Game(GameScreenSound::Rain).Volume(), 1.0f);
    EXPECT_FLOAT_EQ(click->Volume(), 1.0f);
    // Music has its own switch.
    sm->PlayBgm(GameScreenSound::Bgm);
    EXPECT_TRUE(sm->IsPlaying(GameScreenSound::Bgm));
    sm->SetSe(true);
    sm->StopSe(GameScreenSound::Rain);
    EXPECT_FALSE(sm->IsPlaying(GameScreenSound::Rain));
}

TEST_F(SoundManagerTest, FadeOutLowersTheMusicOnGameTimeAndStopsItAtZero) {
    sm->PlayBgm(GameScreenSound::Bgm);
    sm->FadeOut();
    EXPECT_EQ(sm->Mode(), SoundManager::MODE::eFadeOut);
    world.RunSeconds(1.0);  // fadeSpeed 0.5 a second
    EXPECT_NEAR(sm->FadeVolume(), 0.5f, 1e-3f);
    EXPECT_NEAR(Game(GameScreenSound::Bgm).Volume(), 0.5f, 1e-3f);
    // With the time scale at zero the fade stands still, so a paused game does not lose its music.
    engine::Time::SetTimeScale(0.0f);
    world.RunSeconds(1.0);
    EXPECT_NEAR(sm->FadeVolume(), 0.5f, 1e-3f);
    engine::Time::SetTimeScale(1.0f);
    // The fade needs 1 / 0.5 = 2 s of game time. After 1.9 s the volume is about 0.05 and the
    // music still plays; the next 0.2 s takes it past zero and stops it.
    world.RunSeconds(0.9);
    EXPECT_TRUE(sm->IsPlaying(GameScreenSound::Bgm));
    world.RunSeconds(0.2);
    EXPECT_FALSE(sm->IsPlaying(GameScreenSound::Bgm));
    EXPECT_EQ(sm->Mode(), SoundManager::MODE::eStandby);
    // A finished fade keeps the music's number, unlike StopBgm, which sets it to -1.
    EXPECT_EQ(sm->BgmNo(), 0);
}

// With music off there is nothing to lower, so FadeOut ends at once and clears the number.
// Switching music on afterwards therefore starts nothing.
TEST_F(SoundManagerTest, FadeOutWithMusicOffForgetsTheMusic) {
    sm->SetBgm(false);
    sm->PlayBgm(GameScreenSound::Bgm);
    sm->FadeOut();
    EXPECT_EQ(sm->Mode(), SoundManager::MODE::eStandby);
    EXPECT_EQ(sm->BgmNo(), -1);
    sm->SetBgm(true);
    EXPECT_FALSE(sm->IsPlaying(GameScreenSound::Bgm));
}

TEST_F(SoundManagerTest, SetupAddressesTheNewScreenWhoseSourcesReplaceTheOldOnes) {
    sm->PlayBgm(GameScreenSound::Boss);
    sm->FadeOut();
    // The screen goes away in the middle of a fade, with its music still remembered. From here on
    // the fixture's game list points to destroyed sources, so only the manager is asked.
    engine::Destroy(*world.Scene().Find("GameScreen"));
    world.Step();
    EXPECT_FALSE(sm->IsPlaying(GameScreenSound::Boss));  // gone with its screen, not an error

    const auto title = AddScreen("TitleScreen", 4, {0, 2});
    sm->Setup(*world.Scene().Find("TitleScreen"));
    // Setup ends the unfinished fade, which belonged to music of the old screen.
    EXPECT_EQ(sm->Mode(), SoundManager::MODE::eStandby);
    EXPECT_EQ(sm->BgmNo(), 9);  // left over; it now names a title-screen number that has no source
    sm->PlaySe(TitleScreenSound::CoinLoop);
    sm->PlaySe(GameScreenSound::Thunder);
    EXPECT_TRUE(sm->IsPlaying(TitleScreenSound::CoinLoop));
    // Clears the leftover 9 before the title music is chosen.
    sm->StopBgm();
    sm->PlayBgm(TitleScreenSound::Bgm);
    EXPECT_TRUE(title[0]->IsPlaying());
    EXPECT_THAT(Requests(*title[3]), IsEmpty());
}

// One source serves every lane: each effect is panned where it happens, and a plain effect
// after a panned one sounds in the middle again.
TEST_F(SoundManagerTest, EffectsArePannedByTheirLaneAndPlainOnesSoundInTheMiddle) {
    struct Case {
        float x;
        float pan;
    };
    // Lanes at 1.2 to either side give half pan in that direction. A lane far outside stays at the
    // limit of 1, and a position that is not a number is treated as the middle.
    for (const Case c : {Case{-1.2f, -0.5f}, Case{0.0f, 0.0f}, Case{1.2f, 0.5f}, Case{9.0f, 1.0f},
                         Case{std::nanf(""), 0.0f}}) {
        SCOPED_TRACE(c.x);
        sm->PlaySeAt(GameScreenSound::Cannon, c.x);
        EXPECT_TRUE(sm->IsPlaying(GameScreenSound::Cannon));
        EXPECT_FLOAT_EQ(audio.Pan(Game(GameScreenSound::Cannon).Voice()), c.pan);
    }
    sm->PlaySeAt(GameScreenSound::Cannon, 1.2f);
    // The same source was just panned to 0.5, so a plain PlaySe has to set the pan back and not
    // merely leave it alone.
    sm->PlaySe(GameScreenSound::Cannon);
    EXPECT_FLOAT_EQ(audio.Pan(Game(GameScreenSound::Cannon).Voice()), 0.0f);
}
