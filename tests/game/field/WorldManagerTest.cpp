/*
 * Steps a small scene frame by frame and checks what a world manager does to the sky, sea, fog,
 * light, rain and lightning as worlds change. The fixture wires the scene, Worlds fills the
 * manager's settings, and a test then calls SetWorld, Pause, Resume or ResetWorld. Watch runs the
 * frames and turns changes of the flash object and new requests in the null audio backend into
 * timed events, which Times and ExpectTimes compare with the expected schedule. What happens
 * between two Watch calls is not recorded, so tests read that state directly.
 */
#include "game/field/WorldManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/SoundSource.h"
#include "engine/audio/Wave.h"
#include "engine/render/Environment.h"
#include "engine/time/Time.h"
#include "game/presentation/SoundManager.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using tovira::GameScreenSound;
using tovira::SoundManager;
using tovira::WorldManager;
using tovira::testing::TestWorld;

namespace {

// Watch converts seconds into a count of world.Step() calls with this, so it has to equal the time
// one default step advances. At 1/60, Watch(18.0) makes 1080 steps.
constexpr double Frame = 1.0 / 60.0;

// The persistent sound manager, a play screen's 16 sounds (rain loops), and a world manager
// with its rain, lightning, light and sea.
class WorldTest : public ::testing::Test {
protected:
    engine::NullAudioBackend& audio = engine::Audio::UseNullBackend();
    TestWorld world;
    // Indexed by GameScreenSound value. Index 14 is the rain, which is why SetUp makes that source
    // loop and RainPlaying reads it.
    std::vector<engine::SoundSource*> sources;
    WorldManager* wm = nullptr;
    SceneObject* rain = nullptr;
    SceneObject* thunder = nullptr;
    engine::Light* light = nullptr;
    engine::MeshRenderer* sea = nullptr;

    struct Event {
        double time;
        std::string what;
    };
    std::vector<Event> events;

    void SetUp() override {
        engine::Scene& scene = world.Scene();
        auto clip = [](const std::string& name) { return engine::Wave::Silence(1.0, 1000).ToClip(name); };
        SceneObject& persistent = scene.CreateObject("SoundManager");
        persistent.AddComponent<engine::SoundSource>(clip("click"));
        SoundManager& sm = persistent.AddComponent<SoundManager>();
        SceneObject& screen = scene.CreateObject("GameScreen");
        // The order of creation gives each source its index, and the clip name repeats it, so a
        // play request of the rain reads "play game14 loop".
        for (int i = 0; i < 16; ++i)
            sources.push_back(
                &screen.AddComponent<engine::SoundSource>(clip("game" + std::to_string(i)), i == 14));
        sm.Setup(screen);

        SceneObject& w = scene.CreateObject("World", &screen.GetTransform());
        wm = &w.AddComponent<WorldManager>();
        rain = &scene.CreateObject("Rain", &w.GetTransform());
        rain->SetActive(false);
        thunder = &scene.CreateObject("Thunder", &w.GetTransform());
        thunder->SetActive(false);
        light = &scene.CreateObject("Light", &w.GetTransform()).AddComponent<engine::Light>();
        sea = &scene.CreateObject("Sea", &w.GetTransform()).AddComponent<engine::MeshRenderer>();
        wm->rain = rain;
        wm->thunder = thunder;
        wm->worldLight = light;
        wm->sea = sea;
    }

    /// One world per entry, rainy where true; each with its own sky, sea, fog and light.
    void Worlds(std::vector<bool> rainy) {
        for (std::size_t i = 0; i < rainy.size(); ++i) {
            WorldManager::WorldSetting s;
            const float f = static_cast<float>(i) / 10.0f;
            s.skybox = engine::Material::Create("sky" + std::to_string(i), {f, 0, 0, 1});
            s.sea = engine::Material::Create("sea" + std::to_string(i), {0, f, 0, 1});
            s.fogColor = {f, f, f, 1};
            s.lightColor = {1, f, 1, 1};
            s.isRain = rainy[i];
            wm->worldSettings.push_back(s);
        }
    }

    std::vector<std::string> Requests(GameScreenSound n) const {
        return audio.Requests(sources[static_cast<std::size_t>(n)]->Voice());
    }
    bool RainPlaying() const { return sources[14]->IsPlaying(); }

    /// Runs for `seconds`, noting the flash going on and off and every play of the two sounds.
    void Watch(double seconds) {
        // Adding 0.5 rounds to the nearest frame. The cast alone cuts off, so a quotient such as
        // 251.999 for 4.2 seconds would lose a frame.
        const int frames = static_cast<int>(seconds / Frame + 0.5);
        for (int i = 0; i < frames; ++i) {
            // The state before the step is kept and compared with the state after it, so an event
            // gets the time of the frame in which it happened. A flash put out by SetWorld between
            // two Watch calls leaves no event.
            const bool flash = thunder->ActiveSelf();
            const std::size_t rainCount = Requests(GameScreenSound::Rain).size();
            const std::size_t thunderCount = Requests(GameScreenSound::Thunder).size();
            world.Step();
            const double t = engine::Time::GameTime();
            if (thunder->ActiveSelf() != flash)
                events.push_back({t, thunder->ActiveSelf() ? "flash on" : "flash off"});
            const auto rainNow = Requests(GameScreenSound::Rain);
            for (std::size_t k = rainCount; k < rainNow.size(); ++k)
                events.push_back({t, "rain " + rainNow[k]});
            if (Requests(GameScreenSound::Thunder).size() > thunderCount) events.push_back({t, "thunder"});
        }
    }
    /// The times of one kind of event, counted from `since`.
    std::vector<double> Times(const std::string& what, double since) const {
        std::vector<double> out;
        for (const Event& e : events)
            if (e.what == what) out.push_back(e.time - since);
        return out;
    }
};

void ExpectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
    // A differing count ends this helper before the loop can index past the shorter list. Times
    // may be off by two frames, about 0.033 seconds.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 2 * Frame) << "entry " << i;
}

}  // namespace

TEST_F(WorldTest, EachWorldSetsTheSkySeaFogAndLightAndTheLooksCycle) {
    Worlds({false, false, false});
    // Four stages over three worlds: stage 4 uses index (4 - 1) % 3 = 0 again, while StageId
    // itself goes on counting and does not wrap.
    for (int stage = 1; stage <= 4; ++stage) {
        wm->SetWorld();
        EXPECT_EQ(wm->StageId(), stage);
        const WorldManager::WorldSetting& s = wm->worldSettings[static_cast<std::size_t>((stage - 1) % 3)];
        EXPECT_EQ(engine::Environment::skyMaterial, s.skybox) << "stage " << stage;
        EXPECT_EQ(sea->material, s.sea);
        EXPECT_EQ(engine::Environment::fogColor, s.fogColor);
        EXPECT_EQ(light->color, s.lightColor);
        EXPECT_FALSE(rain->ActiveSelf());
    }
}

TEST_F(WorldTest, ARainyWorldStartsTheRainAfterThreeSecondsAndFlashesEverySixAndAHalf) {
    Worlds({true});
    const double t0 = engine::Time::GameTime();
    wm->SetWorld();
    EXPECT_TRUE(rain->ActiveSelf());
    // Eighteen seconds reach the third flash at 17.0 but not its end, due at 19.5, so the
    // flash-off list is one entry shorter. The period of 6.5 is 2.5 seconds lit and 4 seconds
    // dark, with thunder half a second after the light.
    Watch(18.0);
    ExpectTimes(Times("rain play game14 loop", t0), {3.0});
    ExpectTimes(Times("flash on", t0), {4.0, 10.5, 17.0});
    ExpectTimes(Times("thunder", t0), {4.5, 11.0, 17.5});
    ExpectTimes(Times("flash off", t0), {6.5, 13.0});
    EXPECT_TRUE(RainPlaying());
}

TEST_F(WorldTest, ARainyWorldAfterARainyOneStopsTheRainAtOnceAndStartsEverythingAfresh) {
    Worlds({true, true});
    wm->SetWorld();
    Watch(5.0);  // raining, and the first flash is lit
    ASSERT_TRUE(RainPlaying());
    ASSERT_TRUE(thunder->ActiveSelf());

    const double t1 = engine::Time::GameTime();
    events.clear();
    wm->SetWorld();
    EXPECT_FALSE(RainPlaying());
    EXPECT_FALSE(thunder->ActiveSelf());  // the flash cut short goes out with its world
    // The cancelled cycle would have flashed again 5.5 seconds into this run (10.5 - 5.0). The
    // exact list of two flashes shows that it no longer runs beside the new one.
    Watch(11.0);
    ExpectTimes(Times("rain play game14 loop", t1), {3.0});
    ExpectTimes(Times("flash on", t1), {4.0, 10.5});
    EXPECT_EQ(wm->StageId(), 2);
}

TEST_F(WorldTest, ADryWorldAfterARainyOneStopsTheRainAndTheLightning) {
    Worlds({true, false});
    wm->SetWorld();
    // At 4.2 seconds the rain (3.0) and the flash (4.0) are on and the thunder (4.5) is still due,
    // so the change must cancel a pending sound as well.
    Watch(4.2);
    ASSERT_TRUE(RainPlaying());
    wm->SetWorld();
    EXPECT_FALSE(RainPlaying());
    EXPECT_FALSE(rain->ActiveSelf());
    EXPECT_FALSE(thunder->ActiveSelf());
    events.clear();
    Watch(15.0);
    EXPECT_TRUE(events.empty());
}

TEST_F(WorldTest, RainDueAfterTheWorldHasChangedOrWhilePausedDoesNotStart) {
    Worlds({true, false, true});
    wm->SetWorld();
    Watch(1.0);
    wm->SetWorld();  // dry before the rain began
    Watch(4.0);
    EXPECT_FALSE(RainPlaying());

    wm->SetWorld();
    wm->Pause();
    // The pause outlasts the 3 second delay, so the rain comes due while held and has to start in
    // Resume itself, with no frame in between.
    Watch(4.0);
    EXPECT_FALSE(RainPlaying());
    wm->Resume();
    EXPECT_TRUE(RainPlaying());
}

TEST_F(WorldTest, PausingDuringAFlashLetsItRunOutThenHoldsTheLightningUntilResumed) {
    Worlds({true});
    const double t0 = engine::Time::GameTime();
    wm->SetWorld();
    Watch(4.2);
    ASSERT_TRUE(thunder->ActiveSelf());
    wm->Pause();
    EXPECT_FALSE(RainPlaying());
    EXPECT_TRUE(wm->IsPause());
    // Unpaused, the cycle would flash again at 10.5 and 17.0, both inside this run that ends at
    // 20.2.
    Watch(16.0);
    ExpectTimes(Times("thunder", t0), {4.5});  // the flash already shown still thunders
    ExpectTimes(Times("flash off", t0), {6.5});
    ExpectTimes(Times("flash on", t0), {4.0});

    const double resumed = engine::Time::GameTime();
    events.clear();
    wm->Resume();
    EXPECT_TRUE(RainPlaying());
    Watch(6.1);  // a held cycle comes round to its flash step within 6 seconds
    const std::vector<double> next = Times("flash on", resumed);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_LE(next[0], 6.0 + 2 * Frame);
}

TEST_F(WorldTest, PauseAndResumeInADryWorldLeaveTheRainAlone) {
    Worlds({false});
    wm->SetWorld();
    wm->Pause();
    wm->Resume();
    EXPECT_TRUE(Requests(GameScreenSound::Rain).empty());
}

TEST_F(WorldTest, ResetWorldShowsWorldZeroAndLeavesTheStageAtOne) {
    Worlds({false, true});
    wm->SetWorld();
    wm->SetWorld();
    Watch(4.2);
    ASSERT_TRUE(thunder->ActiveSelf());
    wm->ResetWorld();
    EXPECT_EQ(wm->StageId(), 1);
    EXPECT_EQ(engine::Environment::skyMaterial, wm->worldSettings[0].skybox);
    EXPECT_FALSE(rain->ActiveSelf());
    EXPECT_FALSE(thunder->ActiveSelf());
    EXPECT_FALSE(RainPlaying());
    events.clear();
    // A cycle left over from the rainy world would flash 6.3 seconds into this run.
    Watch(12.0);
    EXPECT_TRUE(Times("flash on", 0).empty());
}
