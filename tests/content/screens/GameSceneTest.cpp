/*
 * Runs the built game frame by frame on fake services and checks what a session leaves behind: the
 * screen shown, the saved values, the calls the services got and the traced events. The fixture
 * installs the remote config and opens the trace before it builds the game. A test then waits for
 * a screen with RunUntilShown, acts with Tap or PressBack, and steps some more frames while
 * dialogs and requests settle. The services, the URL opener and the fullscreen control are
 * installed through static calls, so a test that fills one empties it at its end. Reading the
 * trace closes it and therefore comes after the last screen change a test wants recorded.
 */
#include "content/screens/GameScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/screens/PlayReplay.h"
#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/audio/Audio.h"
#include "engine/audio/SoundSource.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/core/WatchedPlay.h"
#include "game/online/CloudManager.h"
#include "game/online/HouseAdDisplay.h"
#include "game/online/RankingManager.h"
#include "game/play/GameScreen.h"
#include "game/play/PlayRecord.h"
#include "game/play/PlayerController.h"
#include "game/presentation/LocalizeText.h"
#include "game/screens/AboutDialog.h"
#include "game/screens/AppUpdateScreen.h"
#include "game/screens/DebugScreen.h"
#include "game/screens/DialogBase.h"
#include "game/screens/RankingScreen.h"
#include "game/screens/SettingsDialog.h"
#include "game/screens/ShipSelect.h"
#include "game/screens/TitleScreen.h"
#include "services/advertising/FakeAdvertising.h"
#include "services/advertising/LocalAdvertising.h"
#include "services/database/FakeDocumentDatabase.h"
#include "services/plays/FakePlays.h"
#include "services/remoteconfig/FakeRemoteConfig.h"
#include "services/signin/FakeSignIn.h"
#include "tests/support/ScreenManagerTestAccess.h"
#include "tests/support/TestWorld.h"

using tovira::CloudManager;
using tovira::GameData;
using tovira::ScreenManager;
using tovira::testing::TestWorld;
using Num = ScreenManager::ScreenNum;

namespace {

// The whole game in a headless scene, driven by taps on named widgets as a player makes them.
struct Flow : ::testing::Test {
    // Declared ahead of the world because members are initialised in this order: the null backend
    // is in place before anything in the scene can ask for a voice.
    engine::NullAudioBackend& audio = engine::Audio::UseNullBackend();
    // Shared with the service slot, so a test can still change the published values through this
    // pointer after SetUp has handed it over.
    std::shared_ptr<tovira::services::FakeRemoteConfig> remote =
        std::make_shared<tovira::services::FakeRemoteConfig>();
    TestWorld world;
    tovira::content::GameScene::Handles game;
    std::filesystem::path trace =
        std::filesystem::temp_directory_path() /
        ("tovira-flow-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".jsonl");

    // The order matters: saved and static state is cleared first, then the remote config and the
    // trace are put in place, and Build comes last so that whatever the game reads or traces while
    // it is made goes to them.
    void SetUp() override {
        CloudManager::Reset();
        tovira::RankingManager::ResetState();
        GameData::Reset();
        tovira::services::RemoteConfig::Use(remote);
        engine::Trace::Open(trace.string());
        game = tovira::content::GameScene::Build(world.Scene());
    }
    // The trace is closed before its file is removed. In a test that has read the trace this is a
    // further Close, since Traced has closed it already.
    void TearDown() override {
        engine::Trace::Close();
        std::filesystem::remove(trace);
        tovira::services::RemoteConfig::Use(nullptr);
    }
    ScreenManager& Manager() { return *game.screens.Get(); }
    // Frames until the screen `num` has faded in, at most `seconds`.
    bool RunUntilShown(Num num, double seconds = 12.0) {
        // Counts frames at sixty a second: the default 12 seconds allow 720 steps, 3.0 allow 180.
        // A step is run before the first test, so a call costs at least one frame even when the
        // screen is already up.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            world.Step();
            // The number alone is not enough, because a screen is current while it still fades in.
            // A missing fade object counts as not shown yet.
            if (Manager().CurrentScreenNum() == num && Manager().fade && !Manager().fade->isBusy())
                return true;
        }
        return false;
    }
    // Presses in one frame and releases in the next, so a tap takes two frames. The result tells
    // only whether the widget had a place on the screen, not whether it took the press: a widget
    // behind a dialog still gives true.
    bool Tap(const std::string& widget) {
        auto at = engine::EventSystem::Of(world.Scene()).ScreenCentreOf(widget);
        if (!at) return false;
        // The point is copied into the hook and used again for the release, so both land on the
        // same spot even if the press moves or removes the widget.
        world.BeforeEachFrame([p = *at] { engine::Input::FeedPointerDown(p); });
        world.Step();
        world.BeforeEachFrame([p = *at] { engine::Input::FeedPointerUp(p); });
        world.Step();
        // Without this the release would be fed again before every later frame.
        world.BeforeEachFrame(nullptr);
        return true;
    }
    // Back is the Escape key, held for one frame. There is no result: what took the key shows only
    // in the state afterwards.
    void PressBack() {
        world.BeforeEachFrame([] { engine::Input::FeedKeyDown(engine::Key::Escape); });
        world.Step();
        world.BeforeEachFrame([] { engine::Input::FeedKeyUp(engine::Key::Escape); });
        world.Step();
        world.BeforeEachFrame(nullptr);
    }
    // The names of the trace's lines of `event`. Ends the trace, which is in place only once
    // closed.
    std::vector<std::string> Traced(const char* event) {
        // Nothing that happens after this reaches the file. A second call reads the same finished
        // file again, so several kinds of event can be picked from one session.
        engine::Trace::Close();
        std::vector<std::string> names;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            // A line without an event yields a null here, which equals no name, and is passed
            // over. A line that is not JSON throws from the parse and fails the test.
            if (j["event"] == event) names.push_back(j["name"]);
        }
        return names;
    }
    std::vector<std::string> ScreensTraced() { return Traced("screen"); }
};

TEST_F(Flow, StartsOnTheLogoThenTheTitleAndStartSailsIntoAPlayThatReturnsToTheTitle) {
    world.Step();
    // Only the current number is looked at, since after a single frame the logo may still be
    // fading in.
    EXPECT_EQ(Manager().CurrentScreenNum(), Num::Logo);
    ASSERT_TRUE(RunUntilShown(Num::Title));
    ASSERT_TRUE(Tap("StartButton"));
    ASSERT_TRUE(RunUntilShown(Num::Game, 3.0));
    auto* player = world.Scene().FindFirst<tovira::PlayerController>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(GameData::PlayerHeartCount(), 3) << "the first ship's hit points from the ship table";

    // Leaving through the pause dialog.
    ASSERT_TRUE(Tap("PauseButton"));
    world.Step();  // the pause is taken at the ship's next tick
    EXPECT_TRUE(player->IsPause());
    ASSERT_TRUE(Tap("PauseTitle"));
    ASSERT_TRUE(RunUntilShown(Num::Title, 3.0));
    // By the time the title has faded in, the play's screen object must have left the scene, not
    // merely be hidden behind the title.
    EXPECT_EQ(world.Scene().FindFirst<tovira::GameScreen>(), nullptr);
    EXPECT_EQ(ScreensTraced(), (std::vector<std::string>{"Logo", "Title", "Game", "Title"}));
}

TEST_F(Flow, TheBannerShowsAfterThePlaysFadeInAndIsGoneBeforeTheTitleIsMade) {
    auto ads = std::make_shared<tovira::services::FakeAdvertising>();
    // Installed after the game was built but before a play starts, which is early enough for the
    // banner calls counted here.
    tovira::services::Advertising::Use(ads);
    ASSERT_TRUE(RunUntilShown(Num::Title));
    ASSERT_TRUE(Tap("StartButton"));
    // The play screen fades in for a second: no banner yet.
    while (Manager().CurrentScreenNum() != Num::Game) world.Step();
    // Fifty frames are 0.83 seconds, so the whole loop lies inside the one-second fade and a
    // banner asked for early is caught on the frame it appears.
    for (int i = 0; i < 50; ++i) {
        world.Step();
        EXPECT_EQ(ads->BannerCount(), 0);
    }
    ASSERT_TRUE(RunUntilShown(Num::Game, 2.0));
    // RunUntilShown returns on the very frame the fade goes idle; the banner gets one more frame
    // to be asked for.
    world.Step();
    EXPECT_EQ(ads->BannerCount(), 1);
    ASSERT_TRUE(Tap("PauseButton"));
    world.Step();  // the pause is taken at the ship's next tick
    ASSERT_TRUE(Tap("PauseTitle"));
    // At most 300 frames, five seconds. If the title never comes the loop simply runs out, and the
    // assertion after it reports that.
    for (int i = 0; i < 300 && !world.Scene().FindFirst<tovira::TitleScreen>(); ++i) {
        // Tested on each frame of the way out: the banner is there exactly as long as the play's
        // screen is, so it neither outlives the play nor goes before it.
        EXPECT_EQ(world.Scene().FindFirst<tovira::GameScreen>() != nullptr, ads->BannerCount() == 1);
        world.Step();
    }
    ASSERT_NE(world.Scene().FindFirst<tovira::TitleScreen>(), nullptr);
    EXPECT_EQ(ads->BannerCount(), 0) << "hidden by the time the title exists";
    tovira::services::Advertising::Use(nullptr);
}

TEST_F(Flow, AnOpenDialogShieldsTheTitleAndTheBackKeyClosesItInsteadOfQuitting) {
    ASSERT_TRUE(RunUntilShown(Num::Title));
    ASSERT_TRUE(Tap("AboutButton"));
    // A third of a second for the dialog to finish opening; its buttons and IsOpen are tested only
    // after that.
    world.Step(20);
    auto* about = world.Scene().FindFirst<tovira::AboutDialog>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->IsOpen());
    EXPECT_NE(about->version->text.find(engine::Application::Version()), std::string::npos);

    // The Start button is still there, behind the dialog's backdrop.
    Tap("StartButton");
    // A second and a half gives a press that leaked through the backdrop time to change the
    // screen. Tested at once, the title would still be current either way.
    world.Step(90);
    EXPECT_EQ(Manager().CurrentScreenNum(), Num::Title);

    PressBack();
    world.Step(20);
    EXPECT_FALSE(about->IsOpen());
    // The first Back is used up by the dialog. The second, below, finds none open and reaches the
    // title, which asks to quit.
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    PressBack();
    EXPECT_TRUE(engine::Application::IsQuitRequested()) << "with no dialog open, Back leaves the game";
}

TEST_F(Flow, APrivacyClickWithoutABrowserShowsTheAddressOnTheDialog) {
    std::vector<std::string> opened;
    bool browser = false;
    // The opener's result says whether a browser took the address. Both the list and the flag are
    // captured by reference, so the test can switch the answer halfway and has to take the opener
    // away before they go out of scope.
    engine::Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return browser;
    });
    ASSERT_TRUE(RunUntilShown(Num::Title));
    ASSERT_TRUE(Tap("AboutButton"));
    world.Step(20);
    auto* about = world.Scene().FindFirst<tovira::AboutDialog>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->browserNotice->text, "");

    ASSERT_TRUE(Tap("PrivacyButton"));
    ASSERT_EQ(opened, std::vector<std::string>{"https://tovira.example.org/privacy-policy"})
        << "the address is the texts' host and the fixed path";
    EXPECT_NE(about->browserNotice->text.find(opened[0]), std::string::npos)
        << "no browser: the player reads where to go instead: " << about->browserNotice->text;

    // From here the same opener succeeds. The notice left by the failed click must be cleared, not
    // kept beside the opened page.
    browser = true;
    ASSERT_TRUE(Tap("PrivacyButton"));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(about->browserNotice->text, "") << "a browser opened: nothing to say";
    engine::Application::SetUrlOpener(nullptr);
}

TEST_F(Flow, TheSettingsSaveEachSwitchAndTheLanguageRelabelsTheScreen) {
    ASSERT_TRUE(RunUntilShown(Num::Title));
    ASSERT_TRUE(Tap("SettingsButton"));
    world.Step(20);
    auto* settings = world.Scene().FindFirst<tovira::SettingsDialog>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->IsOpen());
    EXPECT_FALSE(settings->fullscreenRow->ActiveSelf()) << "no window to switch here";

    // The saved value is held as a getter and not as a value, because it is read twice, before and
    // after the tap.
    struct Switch {
        const char* widget;
        bool (*saved)();
        bool before;
    };
    // The last column is the value a fresh save starts with: everything on except reduced motion.
    const Switch switches[] = {
        {"MusicSwitch", &tovira::SaveData::BgmEnable, true},
        {"EffectsSwitch", &tovira::SaveData::SeEnable, true},
        {"RemindersSwitch", &tovira::SaveData::ReminderEnable, true},
        {"ReducedMotionSwitch", &tovira::SaveData::ReducedMotion, false},
    };
    // The switches are left as the taps put them. The title's sound button is tested further down
    // against the music having been turned off here.
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.widget);
        EXPECT_EQ(s.saved(), s.before);
        ASSERT_TRUE(Tap(s.widget));
        EXPECT_EQ(s.saved(), !s.before);
    }

    // Finds the label by its text key, which stays the same while the text changes with the
    // language. Without such a label it returns a text that matches no expected title.
    auto title = [&] {
        for (auto* label : world.Scene().FindAll<tovira::LocalizeText>())
            if (label->key == "settings_title") return label->GetComponent<engine::Text>()->text;
        return std::string("(no title)");
    };
    // Taken before the first language change, so it is the title in the device's language,
    // whichever that is on the machine running the test.
    const std::string systemTitle = title();
    struct Step {
        const char* button;
        const char* saved;
        engine::SystemLanguage shown;
        const char* titleText;
    };
    // The choices form a ring that starts at the empty entry, which follows the device. Next goes
    // to ja, then en; Previous goes back to ja, then to the empty entry, and once more wraps round
    // to es at the far end. A null title stands for the device's own.
    const Step steps[] = {
        {"LanguageNext", "ja", engine::SystemLanguage::Japanese, "設定"},
        {"LanguageNext", "en", engine::SystemLanguage::English, "Settings"},
        {"LanguagePrevious", "ja", engine::SystemLanguage::Japanese, "設定"},
        {"LanguagePrevious", "", engine::Application::DeviceLanguage(), nullptr},
        {"LanguagePrevious", "es", engine::SystemLanguage::Spanish, "Ajustes"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " to \"" + s.saved + "\"");
        ASSERT_TRUE(Tap(s.button));
        EXPECT_EQ(tovira::SaveData::Language(), s.saved);
        EXPECT_EQ(GameData::Language, s.shown);
        EXPECT_EQ(title(), s.titleText ? s.titleText : systemTitle);
    }
    EXPECT_EQ(settings->languageValue->text, "Español");

    ASSERT_TRUE(Tap("SettingsClose"));
    world.Step(30);
    EXPECT_FALSE(settings->IsOpen());
    auto* screen = world.Scene().FindFirst<tovira::TitleScreen>();
    EXPECT_FALSE(screen->soundButton->IsOn()) << "the title's sound switch shows the music turned off";

    // Where the window can switch, the switch is there and does it.
    bool full = false;
    // The pair is a reader and a setter over the local flag. Both hold it by reference, so the
    // control is taken away again before the test ends.
    engine::Application::SetFullscreenControl({[&] { return full; }, [&](bool on) { full = on; }});
    // The dialog is opened afresh because the row was hidden at the first opening, when no control
    // was installed.
    ASSERT_TRUE(Tap("SettingsButton"));
    world.Step(20);
    EXPECT_TRUE(settings->fullscreenRow->ActiveSelf());
    ASSERT_TRUE(Tap("FullscreenSwitch"));
    EXPECT_TRUE(full);
    engine::Application::SetFullscreenControl({});
}

TEST_F(Flow, BackClosesAFullScreenHouseAdOverTheTitleInsteadOfQuitting) {
    // The advertising service reads this clock and not the scene's. It stands still unless the
    // test moves it, however many frames are stepped.
    double now = 0.0;
    tovira::services::HouseAdConfig config;
    config.promotions = {{"ONE", "first", "#102030"}};
    auto ads = std::make_shared<tovira::services::LocalAdvertising>(
        config, tovira::services::LocalAdvertising::Mode::House, [&now] { return now; });
    tovira::services::Advertising::Use(ads);
    world.BeforeEachFrame(nullptr);
    ASSERT_TRUE(RunUntilShown(Num::Title));
    std::vector<std::string> heard;
    tovira::services::Advertising::Notices notices;
    notices.closed = [&heard] { heard.push_back("closed"); };
    const auto id = ads->CreateAd(tovira::services::Advertising::Format::Interstitial,
                                  "house-interstitial-home", notices);
    ads->Load(id);
    // Clock and scene advance together by one second, so the ad can finish loading before it is
    // shown.
    for (int i = 0; i < 60; ++i) {
        now += 1.0 / 60.0;
        world.Step();
    }
    ads->Show(id);
    world.Step(5);
    ASSERT_TRUE(tovira::HouseAdDisplay::FullScreenShown());

    // The ad lies over the title and both could answer the same key. One press must close the ad
    // and go no further.
    PressBack();
    world.Step(5);
    EXPECT_FALSE(engine::Application::IsQuitRequested()) << "Back under the ad reached the title and quit";
    EXPECT_FALSE(tovira::HouseAdDisplay::FullScreenShown());
    // The whole list is compared, so a second closed notice for the same ad would fail too.
    EXPECT_EQ(heard, std::vector<std::string>{"closed"});
    PressBack();
    EXPECT_TRUE(engine::Application::IsQuitRequested()) << "with the ad gone, Back leaves the game";
    tovira::services::Advertising::Use(nullptr);
}

TEST_F(Flow, TheSoundSwitchTurnsMusicAndEffectsTogetherWithOneClickEitherWay) {
    ASSERT_TRUE(RunUntilShown(Num::Title));
    ASSERT_TRUE(tovira::SaveData::BgmEnable());
    auto* persistent = world.Scene().Find("Persistent");
    ASSERT_NE(persistent, nullptr);
    const engine::SoundSource* click = persistent->GetComponent<engine::SoundSource>();
    // The title screen's object can carry several sources; the first one is its music. The pointer
    // stays good because this test never leaves the title.
    const engine::SoundSource* music =
        Manager().Screen()->Owner().GetComponents<engine::SoundSource>().front();
    // Counts the play requests on the click's own voice, so music starting or stopping at the same
    // tap is not counted.
    auto clicks = [&] {
        const auto r = audio.Requests(click->Voice());
        return std::count_if(r.begin(), r.end(),
                             [](const std::string& q) { return q.rfind("play", 0) == 0; });
    };
    ASSERT_TRUE(music->IsPlaying());
    struct Step {
        bool on;
        bool musicPlays;
    };
    // The save starts with sound on, so the first tap turns it off and the second turns it on
    // again.
    for (const Step step : {Step{false, false}, Step{true, true}}) {
        // Cleared before each tap, which makes the count below that of one tap alone.
        audio.ClearRequests();
        Tap("SoundButton");
        EXPECT_EQ(tovira::SaveData::BgmEnable(), step.on);
        EXPECT_EQ(tovira::SaveData::SeEnable(), step.on);
        // The click is heard when switching off as well, although the effects are off by the end
        // of that same tap. Two would mean that music and effects each clicked.
        EXPECT_EQ(clicks(), 1) << (step.on ? "switching on" : "switching off");
        EXPECT_EQ(music->IsPlaying(), step.musicPlays);
    }
}

TEST_F(Flow, AfterAPlayTheRankingButtonShowsThePlayersEntryAndBackReturnsToTheTitle) {
    auto signIn = std::make_shared<tovira::services::FakeSignIn>();
    auto db = std::make_shared<tovira::services::FakeDocumentDatabase>();
    tovira::services::SignIn::Use(signIn);
    tovira::services::DocumentDatabase::Use(db);
    // A rival with 90 points, so the player's 120 has to come out on top and not merely be alone
    // in the list.
    db->Put("Tovira", {"other", {{"name", "Sora"}, {"score", std::int64_t{90}}}});

    ASSERT_TRUE(RunUntilShown(Num::Title));
    ASSERT_TRUE(Tap("StartButton"));
    ASSERT_TRUE(RunUntilShown(Num::Game, 3.0));
    EXPECT_TRUE(tovira::RankingManager::UpdateScore(120));  // as the play's display reports it
    ASSERT_TRUE(Tap("PauseButton"));
    world.Step();  // the pause is taken at the ship's next tick
    ASSERT_TRUE(Tap("PauseTitle"));
    ASSERT_TRUE(RunUntilShown(Num::Title, 3.0));
    // The upload is started by the title after the play, so it gets a few frames before the
    // database is looked at.
    world.Step(5);
    ASSERT_TRUE(db->Find("Tovira", "fake-user-1")) << "the title uploaded the play's record";

    ASSERT_TRUE(Tap("RankingButton"));
    ASSERT_TRUE(RunUntilShown(Num::Ranking, 3.0));
    // A second and a half for the ranking to be fetched and its rows to be filled in.
    world.Step(90);
    auto* ranking = world.Scene().FindFirst<tovira::RankingScreen>();
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->ErrorKey(), "");
    // The index counts from zero while the row shows a rank from one: index 0 is displayed as 1.
    EXPECT_EQ(tovira::RankingManager::UserRankingIndex(), 0);
    EXPECT_EQ(ranking->userRank->userRank->text, "1");
    EXPECT_EQ(ranking->userRank->userScore->text, "120");

    PressBack();
    ASSERT_TRUE(RunUntilShown(Num::Title, 3.0));
    EXPECT_EQ(ScreensTraced(),
              (std::vector<std::string>{"Logo", "Title", "Game", "Title", "Ranking", "Title"}));
    tovira::services::SignIn::Use(nullptr);
    tovira::services::DocumentDatabase::Use(nullptr);
}

TEST_F(Flow, TheDebugScreenSetsTheSavedValuesAndLeavingItRunsTheStartUpAgain) {
    ASSERT_TRUE(RunUntilShown(Num::Title));
    // The debug screen opens on a chord, so all three keys go down before the same frame. They are
    // released together in the next one, otherwise they would still be held on the debug screen.
    world.BeforeEachFrame([] {
        engine::Input::FeedKeyDown(engine::Key::LeftCtrl);
        engine::Input::FeedKeyDown(engine::Key::LeftShift);
        engine::Input::FeedKeyDown(engine::Key::D);
    });
    world.Step();
    world.BeforeEachFrame([] {
        for (auto k : {engine::Key::LeftCtrl, engine::Key::LeftShift, engine::Key::D})
            engine::Input::FeedKeyUp(k);
    });
    world.Step();
    world.BeforeEachFrame(nullptr);
    ASSERT_TRUE(RunUntilShown(Num::Debug, 3.0));
    auto* debug = world.Scene().FindFirst<tovira::DebugScreen>();
    ASSERT_NE(debug, nullptr);

    // The text is set and the handler called directly, through a pointer to the member, so no
    // typing or focus is involved in what is tested.
    struct Entry {
        engine::InputField* field;
        const char* typed;
        void (tovira::DebugScreen::*handler)();
    };
    // A known amount, so the refused entry shows as unchanged. Reading only the leading digits of
    // 12x would save 12.
    tovira::SaveData::SetCoin(40);
    const Entry entries[] = {{debug->coinInput.Get(), "12x", &tovira::DebugScreen::OnCoinInput},
                             {debug->hiscoreInput.Get(), "777", &tovira::DebugScreen::OnHiScoreInput},
                             {debug->getcoinInput.Get(), "25", &tovira::DebugScreen::OnGetCoinInput}};
    for (const Entry& e : entries) {
        e.field->SetText(e.typed);
        (debug->*e.handler)();
    }
    EXPECT_EQ(tovira::SaveData::Coin(), 40) << "letters change nothing";
    // After a refused entry the field goes back to the saved amount, so the screen never shows a
    // value that was not taken.
    EXPECT_EQ(debug->coinInput->GetText(), "40");
    EXPECT_EQ(tovira::SaveData::HiScore(), 777);
    // This entry goes to the coins held in GameData, and the 40 saved coins stay as they are.
    EXPECT_EQ(GameData::Coin(), 25);

    PressBack();
    // Leaving leads to the logo and not straight to the title, so the start-up works on the values
    // just set.
    ASSERT_TRUE(RunUntilShown(Num::Logo, 3.0));
    ASSERT_TRUE(RunUntilShown(Num::Title));
    auto* select = world.Scene().FindFirst<tovira::ShipSelect>();
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(select->IsCoinCounting()) << "the coins set there are counted in on the next title";
    EXPECT_EQ(ScreensTraced(), (std::vector<std::string>{"Logo", "Title", "Debug", "Logo", "Title"}));
}

// Replaces everything published before. The flag travels as text, as remote values do. A running
// game notices the change only when it goes through its start-up again.
void Publish(tovira::services::FakeRemoteConfig& remote, const std::string& version, bool force) {
    remote.remote = {{CloudManager::CurrentVersionKey, version},
                     {CloudManager::StoreUrlAndroidKey, "https://store.example.org/tovira"},
                     {CloudManager::RequireForceUpdateKey, force ? "true" : "false"}};
}

TEST_F(Flow, AnOptionalNoticeTurnedOffStaysAwayUntilTheNextVersion) {
    // Published before the first frame is run, so the very first logo already finds the newer
    // version.
    Publish(*remote, "9.0", false);
    ASSERT_TRUE(RunUntilShown(Num::AppUpdate));
    auto* notice = world.Scene().FindFirst<tovira::AppUpdateScreen>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->normal->ActiveSelf());
    EXPECT_FALSE(notice->force->ActiveSelf());
    ASSERT_TRUE(Tap("ShowAgain"));
    EXPECT_FALSE(notice->showNotification->IsOn());
    ASSERT_TRUE(Tap("UpdateClose"));
    ASSERT_TRUE(RunUntilShown(Num::Title, 2.0));
    // The version is kept, not a plain yes or no. That is why the same version stays quiet below
    // while 9.1 is announced again.
    EXPECT_EQ(tovira::SaveData::AppUpdateNotificationOffVersion(), "9.0");

    // No button of the game leads back to the logo, so the test loads it directly to run the
    // start-up a second time.
    tovira::ScreenManagerTestAccess::LoadScreen(Manager(), Num::Logo, 1.0f);
    ASSERT_TRUE(RunUntilShown(Num::Logo, 3.0));
    ASSERT_TRUE(RunUntilShown(Num::Title)) << "not again for the same version";

    Publish(*remote, "9.1", false);
    tovira::ScreenManagerTestAccess::LoadScreen(Manager(), Num::Logo, 1.0f);
    ASSERT_TRUE(RunUntilShown(Num::Logo, 3.0));
    EXPECT_TRUE(RunUntilShown(Num::AppUpdate)) << "a newer version brings it back";
}

TEST_F(Flow, ARequiredNoticeCannotBeClosedAndTheBackKeyQuits) {
    // With an optional update this saved version would keep the notice away, as the previous test
    // shows. A required one must appear all the same.
    tovira::SaveData::SetAppUpdateNotificationOffVersion("9.0");
    Publish(*remote, "9.0", true);
    ASSERT_TRUE(RunUntilShown(Num::AppUpdate)) << "the required flag is tested before the switch";
    auto* notice = world.Scene().FindFirst<tovira::AppUpdateScreen>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->force->ActiveSelf());
    EXPECT_FALSE(notice->normal->ActiveSelf());
    EXPECT_FALSE(Tap("UpdateClose")) << "the optional panel's close button is not shown";
    PressBack();
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

}  // namespace

// Watching the best: a ranking row's watch button downloads that player's kept play and shows
// it with the player's ship; it returns to the ranking at its end or with Back, and nothing of
// it is the watcher's (no coins, no best, the selected ship as it was).
TEST_F(Flow, TheWatchButtonPlaysARowsKeptPlayAndReturnsToTheRanking) {
    auto signIn = std::make_shared<tovira::services::FakeSignIn>();
    auto db = std::make_shared<tovira::services::FakeDocumentDatabase>();
    auto plays = std::make_shared<tovira::services::FakePlays>();
    tovira::services::SignIn::Use(signIn);
    tovira::services::DocumentDatabase::Use(db);
    tovira::services::Plays::Use(plays);
    // The record names this build's own version and table digest. Its 120 ticks last two seconds,
    // well inside the eight allowed for the return to the ranking.
    tovira::PlayRecord record;
    record.gameVersion = engine::Application::Version();
    record.tables = tovira::content::PlayReplay::TablesDigest();
    record.courseSeed = 7;
    record.randomSeed = 7;
    record.ship = 1;
    record.ticks = 120;
    record.score = 40;
    plays->replays["r1"] = record.Write();
    // The replay id links this row to the record stored under the same key; the download behind
    // the watch button goes by it.
    db->Put("Tovira", {"other", {{"name", "Sora"}, {"score", std::int64_t{90}}, {"replayId", "r1"}}});
    // Differs from the record's ship 1, so both the change for the watching and the change back
    // can be seen.
    tovira::SaveData::SetSelectShip(0);
    const int coins = tovira::SaveData::Coin();

    ASSERT_TRUE(RunUntilShown(Num::Title));
    // The first round lets the play run out, the second breaks it off with Back. Both have to
    // restore the same state.
    for (const bool leaveWithBack : {false, true}) {
        SCOPED_TRACE(leaveWithBack ? "left with Back" : "to its end");
        ASSERT_TRUE(Tap("RankingButton"));
        ASSERT_TRUE(RunUntilShown(Num::Ranking, 3.0));
        world.Step(90);
        ASSERT_TRUE(Tap("Watch"));
        ASSERT_TRUE(RunUntilShown(Num::Replay, 4.0));
        EXPECT_TRUE(tovira::WatchedPlay::watching);
        // The saved selection itself is changed while watching, so every way out has to put it
        // back.
        EXPECT_EQ(tovira::SaveData::SelectShip(), 1) << "the watched player's ship sails";
        if (leaveWithBack) PressBack();
        ASSERT_TRUE(RunUntilShown(Num::Ranking, 8.0));
        EXPECT_FALSE(tovira::WatchedPlay::watching);
        EXPECT_EQ(tovira::SaveData::SelectShip(), 0) << "the player's own ship is selected again";
        EXPECT_EQ(tovira::SaveData::Coin(), coins);
        // Ends the round on the title, where the next one starts.
        PressBack();
        ASSERT_TRUE(RunUntilShown(Num::Title, 3.0));
    }
    // One download for each round: the second watching fetches the play again.
    EXPECT_EQ(plays->downloads, 2);
    EXPECT_EQ(ScreensTraced(), (std::vector<std::string>{"Logo", "Title", "Ranking", "Replay", "Ranking",
                                                         "Title", "Ranking", "Replay", "Ranking", "Title"}));
    // Somebody else's play reports no stage of the player's.
    for (const std::string& name : Traced("analytics"))
        EXPECT_EQ(name.find("stage_start"), std::string::npos) << name;
    tovira::services::SignIn::Use(nullptr);
    tovira::services::DocumentDatabase::Use(nullptr);
    tovira::services::Plays::Use(nullptr);
}
