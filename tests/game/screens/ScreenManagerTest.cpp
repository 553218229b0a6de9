/*
 * Runs a ScreenManager frame by frame in a small scene and checks what each screen is told and
 * what the cover shows. The manager gets recording screens as templates; their copies write into
 * one shared journal, while the cover's alpha and the captured log show the fades and events. With
 * frames of 1/64 s a fade time becomes an exact frame count, and a switch is two such halves: out,
 * swap, in. Tests that load a screen first run the start-up fade to its end. The last two use the
 * fade alone.
 */
#include "game/screens/ScreenManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Wave.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "game/presentation/SoundManager.h"
#include "game/screens/Fade.h"
#include "game/screens/ScreenBase.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScreenManagerTestAccess.h"
#include "tests/support/TestWorld.h"

using tovira::Fade;
using tovira::ScreenBase;
using tovira::ScreenManager;
using tovira::SoundManager;
using tovira::testing::LogCapture;
using tovira::testing::TestWorld;
using Num = tovira::ScreenManager::ScreenNum;

namespace {

// 1/64 s frames add up exactly, so fades end on a known frame.
constexpr double Frame = 1.0 / 64.0;

// Global because the templates build their screens from captureless lambdas, which cannot be
// handed the fixture's vector. Null outside SetUp and TearDown.
std::vector<std::string>* journal = nullptr;

// Writes each notification as "<screen>:<what>"; at its end also how many screens exist,
// which shows whether the next one was copied too early.
struct RecordingScreen : ScreenBase {
    void ScreenInit() override { Note("Init"); }
    void ScreenStart() override { Note("Start"); }
    void ScreenEnd() override {
        Note("End");
        const auto screens = Owner().GetScene().FindAll<ScreenBase>(true);
        journal->push_back("screens at end: " + std::to_string(screens.size()));
    }
    void Note(const std::string& what) {
        if (journal) journal->push_back(Owner().Name() + ":" + what);
    }
};

// Indexed by the value of ScreenNum, so the order has to follow that enum. The templates take
// their names from here, and the journal and ScreenName() report them.
const char* const Names[] = {"Logo", "Title", "Game", "Ranking", "AppUpdate", "Debug", "Replay"};

// The persistent part of the scene: sound manager, cover, screen parent and the manager
// with one recording screen template per screen number.
struct Screens : ::testing::Test {
    engine::NullAudioBackend& audio = engine::Audio::UseNullBackend();
    TestWorld world;
    LogCapture log{engine::LogType::Log};
    std::vector<std::string> notes;
    engine::CanvasGroup* cover = nullptr;
    engine::SceneObject* parent = nullptr;
    ScreenManager* manager = nullptr;

    // Everything is wired before the first Step, because the manager brings in its start-up screen
    // during that frame.
    void SetUp() override {
        journal = &notes;
        auto& scene = world.Scene();
        scene.CreateObject("SoundManager").AddComponent<SoundManager>();
        // The fade sits above its cover, so that hiding the cover does not stop the fade.
        auto& fadeObject = scene.CreateObject("Fade");
        cover = &scene.CreateObject("Cover", &fadeObject.GetTransform()).AddComponent<engine::CanvasGroup>();
        auto& fade = fadeObject.AddComponent<Fade>();
        fade.coverGroup = cover;
        parent = &scene.CreateObject("Screens");
        manager = &scene.CreateObject("ScreenManager").AddComponent<ScreenManager>();
        manager->screenParent = parent;
        manager->fade = &fade;
        for (std::size_t i = 0; i < ScreenManager::ScreenCount; ++i)
            manager->screenList[i] = engine::Template(
                Names[i], [](engine::SceneObject& root) { root.AddComponent<RecordingScreen>(); });
    }
    // Members are destroyed in reverse, so notes goes before world; clearing the pointer keeps a
    // late Note from writing into a dead vector.
    void TearDown() override { journal = nullptr; }

    void Step(int frames = 1) { world.Step(frames, Frame); }
    // Starts the loading with a fade time of the test's choice, whereas SwitchTo takes its time
    // from the table of switches.
    void Load(Num num, float fadeTime) {
        tovira::ScreenManagerTestAccess::LoadScreen(*manager, num, fadeTime);
    }
    // Runs the start-up screen in until it has faded in, and forgets what that wrote.
    void StartUp() {
        // One frame brings the screen in and 64 more complete its one-second fade, hence 65.
        // Clearing afterwards lets a test count only what its own switch causes.
        Step(65);
        ASSERT_EQ(Count("Logo:Start"), 1);
        notes.clear();
        log.messages.clear();
    }
    int Count(const std::string& note) const {
        return static_cast<int>(std::count(notes.begin(), notes.end(), note));
    }
    int Events(const std::string& name) const {
        return static_cast<int>(std::count(log.messages.begin(), log.messages.end(),
                                           "<color=lime>LogEvent : " + name + "</color>"));
    }
    std::string ScreenName() const { return manager->Screen() ? manager->Screen()->Owner().Name() : ""; }
    std::size_t ScreenObjects() const { return parent->GetTransform().Children().size(); }
};

TEST_F(Screens, StartUpScreenFadesInOverOneSecondAndStartsTheSession) {
    Step();
    ASSERT_EQ(ScreenName(), "Logo");
    EXPECT_EQ(&manager->Screen()->Owner().GetTransform().Parent()->Owner(), parent);
    EXPECT_EQ(notes, std::vector<std::string>{"Logo:Init"});
    EXPECT_GT(cover->alpha, 0.95f) << "the start-up screen comes in from an opaque cover";

    // 1 + 63 frames leave the fade one frame short; the 65th ends it, which brings Start and both
    // events.
    Step(63);
    EXPECT_EQ(Count("Logo:Start"), 0) << "no fade time given counts as one second";
    EXPECT_EQ(Events("af_session_start"), 0);
    Step();
    EXPECT_EQ(notes, (std::vector<std::string>{"Logo:Init", "Logo:Start"}));
    EXPECT_EQ(cover->alpha, 0.0f);
    EXPECT_EQ(Events("af_session_start"), 1);
    EXPECT_EQ(Events("af_screen_view"), 1);
    const auto session = std::find(log.messages.begin(), log.messages.end(),
                                   "<color=lime>LogEvent : af_session_start</color>");
    const auto view =
        std::find(log.messages.begin(), log.messages.end(), "<color=lime>LogEvent : af_screen_view</color>");
    // Both events were counted once above, so neither iterator is end() and their order is the
    // order of logging.
    EXPECT_LT(session, view) << "the session starts before the first screen is viewed";
    EXPECT_FALSE(manager->IsFirst());
}

// The flow, one row per switch: from its screen, each fades out and in over its own time with
// nothing logged. A switch the flow does not have is logged, naming both screens.
TEST_F(Screens, EverySwitchOfTheFlowTakesItsOwnFadeAndAnyOtherIsLogged) {
    StartUp();
    LogCapture errors;
    for (const ScreenManager::ScreenChange& c : ScreenManager::ScreenChanges) {
        const std::string from = Names[static_cast<std::size_t>(c.from)];
        const std::string to = Names[static_cast<std::size_t>(c.to)];
        SCOPED_TRACE(from + " to " + to + ": " + c.when);
        // Puts the manager at rest on the row's starting screen, whatever the previous row left:
        // 32 frames out plus 32 in for 0.5 s.
        Load(c.from, 0.5f);
        Step(64);
        ASSERT_EQ(ScreenName(), from);
        notes.clear();

        manager->SwitchTo(c.to);
        // Frames per half: 0.5 s gives 32. The cast drops fractions, so the count is exact only
        // for times that are multiples of 1/64 s.
        const int half = static_cast<int>(c.fadeTime * 64.0f);
        Step(half - 1);
        EXPECT_EQ(ScreenName(), from) << "the fade-out takes " << c.fadeTime << " s";
        Step();
        EXPECT_EQ(ScreenName(), to);
        Step(half);
        EXPECT_EQ(Count(to + ":Start"), 1);
    }
    EXPECT_TRUE(errors.messages.empty());

    Load(Num::Title, 0.5f);
    Step(64);
    manager->SwitchTo(Num::AppUpdate);
    Step(128);
    EXPECT_EQ(ScreenName(), "AppUpdate") << "made all the same, with a one-second fade";
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("from Title to AppUpdate"), std::string::npos) << errors.messages[0];
}

struct SwitchCase {
    float fadeTime;
    int framesPerHalf;
};

class ScreenSwitch : public Screens, public ::testing::WithParamInterface<SwitchCase> {};

// With half = 32 the steps add up as 16 + 15 + 1 for the fade-out, the last one making the swap,
// then 1 + 30 + 1 for the fade-in, the last one bringing Start.
TEST_P(ScreenSwitch, FadesOutSwapsBehindTheOpaqueCoverAndFadesIn) {
    const auto [fadeTime, half] = GetParam();
    StartUp();
    Load(Num::Title, fadeTime);

    Step(half / 2);
    EXPECT_NEAR(cover->alpha, 0.5f, 0.02f);
    Step(half / 2 - 1);
    EXPECT_EQ(ScreenName(), "Logo") << "the swap waits for the whole fade-out";
    EXPECT_TRUE(notes.empty());

    Step();
    ASSERT_EQ(ScreenName(), "Title");
    EXPECT_EQ(notes, (std::vector<std::string>{"Logo:End", "screens at end: 1", "Title:Init"}))
        << "the old screen ends before the new one is copied";
    EXPECT_EQ(cover->alpha, 1.0f) << "the frame of the swap still shows the opaque cover";
    Step();
    EXPECT_EQ(ScreenObjects(), 1u) << "the old screen object is destroyed at the swap";
    EXPECT_LT(cover->alpha, 1.0f);

    Step(half - 2);
    EXPECT_EQ(Count("Title:Start"), 0);
    Step();
    EXPECT_EQ(Count("Title:Start"), 1);
    EXPECT_EQ(cover->alpha, 0.0f);
    EXPECT_EQ(Events("af_screen_view"), 1);
    EXPECT_EQ(Events("af_session_start"), 0) << "the session starts once per run";

    Step(200);
    EXPECT_EQ(notes.size(), 4u) << "nothing more happens once the switch is over";
}

// Picks the name by position, so the list has to keep the order and length of the values below.
std::string SwitchName(const ::testing::TestParamInfo<SwitchCase>& info) {
    const char* const names[] = {"HalfSecond", "OneSecond", "ZeroCountsAsOne", "NegativeCountsAsOne"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(FadeTimes, ScreenSwitch,
                         ::testing::Values(SwitchCase{0.5f, 32}, SwitchCase{1.0f, 64}, SwitchCase{0.0f, 64},
                                           SwitchCase{-2.0f, 64}),
                         SwitchName);

TEST_F(Screens, SwitchDuringFadeOutRestartsFromClearTowardsTheNewScreen) {
    StartUp();
    Load(Num::Title, 1.0f);
    // 40 of 64 frames bring the cover to 0.625. One frame of the new half-second fade from clear
    // gives 1/32, whereas going on from 0.625 would stay far above that.
    Step(40);
    Load(Num::Ranking, 0.5f);
    Step();
    EXPECT_NEAR(cover->alpha, 1.0f / 32.0f, 1e-4f) << "the fade-out starts again from clear";
    Step(31);
    EXPECT_EQ(ScreenName(), "Ranking");
    EXPECT_EQ(Count("Title:Init"), 0) << "the first target is never copied";
    EXPECT_EQ(notes, (std::vector<std::string>{"Logo:End", "screens at end: 1", "Ranking:Init"}));
    Step(32);
    EXPECT_EQ(Count("Ranking:Start"), 1);
    EXPECT_EQ(Events("af_screen_view"), 1);
}

TEST_F(Screens, SwitchDuringFadeInLeavesThatScreenWithoutItsStart) {
    StartUp();
    Load(Num::Title, 1.0f);
    // The swap comes at frame 64 and ten frames of fade-in follow. The second load replaces that
    // fade, so its end, which would have brought Title's Start and view event, never comes.
    Step(64 + 10);
    ASSERT_EQ(ScreenName(), "Title");
    Load(Num::Game, 1.0f);
    Step(64 * 2);
    EXPECT_EQ(notes, (std::vector<std::string>{"Logo:End", "screens at end: 1", "Title:Init", "Title:End",
                                               "screens at end: 1", "Game:Init", "Game:Start"}));
    EXPECT_EQ(Events("af_screen_view"), 1) << "only the screen that faded in is viewed";
    EXPECT_EQ(ScreenObjects(), 1u);
}

TEST_F(Screens, StoppedGameClockHoldsTheFade) {
    StartUp();
    Load(Num::Debug, 1.0f);
    Step(32);
    // Half of the 64 frames are done. 500 frames would finish a fade that ignored the time scale;
    // once the scale is back at 1, the remaining 32 complete the fade-out.
    const float held = cover->alpha;
    engine::Time::SetTimeScale(0.0f);
    Step(500);
    EXPECT_EQ(cover->alpha, held);
    EXPECT_EQ(ScreenName(), "Logo");
    engine::Time::SetTimeScale(1.0f);
    Step(32);
    EXPECT_EQ(ScreenName(), "Debug");
}

TEST_F(Screens, BackKeyReleaseReachesTheScreensOwnExit) {
    StartUp();
    // Counted from 0: the key goes down in frame 1 and up in frame 3, so the first three steps end
    // with it held and the next three release it.
    int frame = 0;
    world.BeforeEachFrame([&frame] {
        if (frame == 1) engine::Input::FeedKeyDown(engine::Key::Escape);
        if (frame == 3) engine::Input::FeedKeyUp(engine::Key::Escape);
        ++frame;
    });
    Step(3);
    EXPECT_TRUE(std::find(log.messages.begin(), log.messages.end(), "ScreenBase:OnExit") ==
                log.messages.end())
        << "pressing and holding is not an exit";
    Step(3);
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), "ScreenBase:OnExit"), 1);
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), "ScreenManager:OnExit"), 0);

    // The manager's own exit logs its line and passes on to the current screen, which raises the
    // screen's count from 1 to 2.
    manager->OnExit();
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), "ScreenManager:OnExit"), 1);
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), "ScreenBase:OnExit"), 2);
}

TEST_F(Screens, NewScreensSoundsBecomeTheNumberedSounds) {
    // Slot 1 is Title. It is replaced before the first frame, well before the manager copies it.
    manager->screenList[1] = engine::Template("Title", [](engine::SceneObject& root) {
        root.AddComponent<RecordingScreen>();
        root.AddComponent<engine::SoundSource>(engine::Wave::Silence(1.0).ToClip("title"));
    });
    StartUp();
    EXPECT_FALSE(SoundManager::Instance()->IsPlaying(0));
    Load(Num::Title, 0.5f);
    // 32 frames reach the swap but not the end of the fade-in, so the sounds must already be taken
    // over at the swap.
    Step(32);
    SoundManager::Instance()->PlaySe(0);
    EXPECT_TRUE(SoundManager::Instance()->IsPlaying(0)) << "the title's source answers to number 0";
}

// The fade on its own, without a manager.
struct FadeAlone : ::testing::Test {
    TestWorld world;
    engine::CanvasGroup* cover = nullptr;
    Fade* fade = nullptr;
    int ends = 0;
    void SetUp() override {
        auto& object = world.Scene().CreateObject("Fade");
        cover =
            &world.Scene().CreateObject("Cover", &object.GetTransform()).AddComponent<engine::CanvasGroup>();
        fade = &object.AddComponent<Fade>();
        fade->coverGroup = cover;
    }
};

TEST_F(FadeAlone, StopEndsTheFadeWithoutItsEndAction) {
    fade->Run(
        0.0f, 1.0f, [this] { ++ends; }, 1.0f);
    world.Step(10, Frame);
    EXPECT_TRUE(fade->isBusy());
    // Ten frames have brought the alpha to 10/64, about 0.16, so 0.25 can only come from Stop. The
    // 100 frames that follow are more than the fade had left, and still its end action does not
    // run.
    fade->Stop(0.25f);
    EXPECT_FALSE(fade->isBusy());
    world.Step(100, Frame);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(cover->alpha, 0.25f);
}

TEST_F(FadeAlone, RunFromTheCurrentOpacityAndInitWithoutAFade) {
    fade->Init(0.5f, true);
    EXPECT_EQ(cover->alpha, 0.5f);
    EXPECT_FALSE(fade->isBusy());
    // This overload starts from the present alpha: after 16 of 32 frames, 0.5 plus half of the
    // remaining 0.5 is 0.75.
    fade->Run(
        1.0f, [this] { ++ends; }, 0.5f);
    world.Step(16, Frame);
    EXPECT_NEAR(cover->alpha, 0.75f, 1e-4f) << "from 0.5 to 1 in half a second";
    world.Step(16, Frame);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(cover->alpha, 1.0f);
    fade->Init(0.0f, false);
    EXPECT_FALSE(cover->Owner().ActiveSelf());
    fade->Init(1.0f, true);
    EXPECT_TRUE(cover->Owner().ActiveSelf());
    EXPECT_EQ(cover->alpha, 1.0f);
}

}  // namespace
