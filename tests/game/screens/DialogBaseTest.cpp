/*
 * Checks how a dialog opens, fades, closes and reports the choice made in it. Make builds a hidden
 * dialog, Open shows it with a select and a close action, and OnSelect, OnClose or the back key
 * leaves it. Once the dialog is fully open, leaving starts a fade, and the chosen action runs when
 * that fade has ended. Actions append a word to ran, so a test sees which of them ran and in what
 * order.
 */
#include "game/screens/DialogBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/SoundSource.h"
#include "engine/audio/Wave.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "game/presentation/SoundManager.h"
#include "game/screens/CommonDialog.h"
#include "tests/support/TestWorld.h"

using tovira::CommonDialog;
using tovira::DialogBase;
using tovira::SoundManager;
using tovira::testing::TestWorld;

namespace {

// The 0.2-second opening fade lasts just under 13 of these frames, so 3 frames end inside it and
// 20 frames (0.3125 s) end past it.
constexpr double Frame = 1.0 / 64.0;

struct Dialogs : ::testing::Test {
    // Comes before world, so the null backend is in use before any sound source is created.
    engine::NullAudioBackend& audio = engine::Audio::UseNullBackend();
    TestWorld world;
    std::vector<std::string> ran;
    engine::SoundSource* click = nullptr;
    engine::SoundSource* screenSound = nullptr;

    void SetUp() override {
        auto& scene = world.Scene();
        engine::TweenSystem::Of(scene);
        auto clip = engine::Wave::Silence(1.0).ToClip("click");
        auto& persistent = scene.CreateObject("Persistent");
        click = &persistent.AddComponent<engine::SoundSource>(clip, false, 1.0f);
        persistent.AddComponent<SoundManager>();
        auto& screen = scene.CreateObject("Screen");
        screen.AddComponent<engine::SoundSource>(clip, false, 1.0f);
        // The second source on the screen: the number 1 given to Open selects this one, not the
        // first.
        screenSound = &screen.AddComponent<engine::SoundSource>(clip, false, 1.0f);
        world.Step();
        SoundManager::Instance()->Setup(screen);
    }
    CommonDialog& Make(const char* name) {
        auto& o = world.Scene().CreateObject(name);
        o.AddComponent<engine::CanvasGroup>();
        auto& d = o.AddComponent<CommonDialog>();
        o.SetActive(false);
        return d;
    }
    // The text is captured by value, because the action runs long after the argument of Note is
    // gone.
    DialogBase::Action Note(const std::string& what) {
        return [this, what] { ran.push_back(what); };
    }
    void Step(int frames = 1) { world.Step(frames, Frame); }
    // Key down and key up go into separate frames, so each call is one complete press and a later
    // call counts as a new one. The hook is cleared at the end, or it would feed a key-up before
    // every following frame.
    void PressBack() {
        world.BeforeEachFrame([] { engine::Input::FeedKeyDown(engine::Key::Escape); });
        Step();
        world.BeforeEachFrame([] { engine::Input::FeedKeyUp(engine::Key::Escape); });
        Step();
        world.BeforeEachFrame(nullptr);
    }
};

TEST_F(Dialogs, ClosingFadesOutThenHidesAndOnlyThenRunsTheCloseAction) {
    CommonDialog& d = Make("Dialog");
    // Records the dialog's state at the moment of the call, which proves that hiding and closing
    // come before the action.
    d.Open(SoundManager::Sound::Click, Note("select"), [&] {
        ran.push_back(std::string("close, open=") + (d.IsOpen() ? "yes" : "no") +
                      ", shown=" + (d.Owner().ActiveSelf() ? "yes" : "no"));
    });
    EXPECT_TRUE(d.Owner().ActiveSelf());
    Step(20);  // past the 0.2-second opening fade
    d.OnClose();
    // The sound belongs to the start of leaving and does not wait for the fade.
    EXPECT_TRUE(click->IsPlaying());
    Step(6);
    EXPECT_TRUE(d.IsOpen()) << "open until the closing fade has ended";
    EXPECT_TRUE(ran.empty());
    Step(10);
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(ran, std::vector<std::string>{"close, open=no, shown=no"});
}

TEST_F(Dialogs, ClosedDuringTheOpeningFadeItHidesAtOnceAndStillRunsTheCloseAction) {
    CommonDialog& d = Make("Dialog");
    d.Open(SoundManager::Sound::Click, Note("select"), Note("close"));
    Step(3);
    d.OnClose();
    // Three frames are about 0.05 s, so the dialog is still fading in. No closing fade follows,
    // and hiding and the action both happen inside OnClose, with no further step.
    EXPECT_FALSE(d.Owner().ActiveSelf());
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(ran, std::vector<std::string>{"close"});
}

// An empty expected list means that nothing may run: selecting without a select action does not
// fall back to the close action.
struct LeaveCase {
    const char* name;
    bool select;
    bool withSelectAction;
    std::vector<std::string> expected;
};

// Uses WithParamInterface because Dialogs already derives from Test; TestWithParam would bring in
// a second Test base.
class DialogLeave : public Dialogs, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(DialogLeave, RunsOnlyTheActionOfTheWayItWasLeft) {
    const LeaveCase& c = GetParam();
    CommonDialog& d = Make("Dialog");
    d.Open(SoundManager::Sound::Click, c.withSelectAction ? Note("select") : nullptr, Note("close"));
    Step(20);
    if (c.select)
        d.OnSelect();
    else
        d.OnClose();
    Step(20);
    EXPECT_EQ(ran, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogLeave,
                         ::testing::Values(LeaveCase{"Select", true, true, {"select"}},
                                           LeaveCase{"SelectWithoutAction", true, false, {}},
                                           LeaveCase{"Close", false, true, {"close"}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(Dialogs, ASelectActionThatReopensTheDialogDoesNotRunTheNewCloseAction) {
    CommonDialog& d = Make("Dialog");
    // The select action calls Open on the dialog that is just finishing its closing, which
    // replaces both stored actions. "close 2" must wait until the dialog is left again, and "close
    // 1" must not run at all.
    d.Open(
        SoundManager::Sound::Click,
        [&] { d.Open(SoundManager::Sound::Click, Note("select 2"), Note("close 2")); }, Note("close 1"));
    Step(20);
    d.OnSelect();
    Step(20);
    EXPECT_TRUE(d.IsOpen());
    EXPECT_TRUE(ran.empty()) << "the reopened dialog waits for its own choice";
    d.OnClose();
    Step(20);
    EXPECT_EQ(ran, std::vector<std::string>{"close 2"});
}

TEST_F(Dialogs, TheThirdOpenKeepsTheScreenSoundSetBefore) {
    CommonDialog& d = Make("Dialog");
    d.Open(1, nullptr, nullptr);
    Step(20);
    d.OnClose();
    Step(20);
    d.Open(nullptr, nullptr);
    Step(20);
    // The clip lasts one second and was started 40 frames (0.625 s) ago by the first close, so
    // without this stop it could still be playing and hide a missing sound.
    screenSound->Stop();
    d.OnClose();
    EXPECT_TRUE(screenSound->IsPlaying());
    EXPECT_FALSE(click->IsPlaying());
}

TEST_F(Dialogs, TheBackKeyClosesOnlyTheTopmostDialog) {
    CommonDialog& below = Make("Below");
    CommonDialog& above = Make("Above");
    below.Open(SoundManager::Sound::Click, nullptr, Note("below closed"));
    above.Open(SoundManager::Sound::Click, nullptr, Note("above closed"));
    Step(20);
    EXPECT_EQ(DialogBase::Topmost(), &above);
    PressBack();
    Step(20);
    EXPECT_EQ(ran, std::vector<std::string>{"above closed"});
    // One press closes one dialog: it must not pass on to the dialog underneath when that becomes
    // the topmost.
    EXPECT_TRUE(below.IsOpen());
    EXPECT_EQ(DialogBase::Topmost(), &below);
    PressBack();
    Step(20);
    EXPECT_EQ(ran, (std::vector<std::string>{"above closed", "below closed"}));
    EXPECT_EQ(DialogBase::Topmost(), nullptr);
}

TEST_F(Dialogs, ASecondCloseWhileClosingChangesNothing) {
    CommonDialog& d = Make("Dialog");
    d.Open(SoundManager::Sound::Click, Note("select"), Note("close"));
    Step(20);
    d.OnClose();
    // The first way of leaving is final. Until the fade ends, OnSelect cannot change the action
    // and another OnClose cannot run it twice.
    d.OnSelect();
    d.OnClose();
    Step(20);
    EXPECT_EQ(ran, std::vector<std::string>{"close"});
}

}  // namespace
