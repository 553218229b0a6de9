#include "content/screens/GameScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/online/CloudManager.h"
#include "game/online/RankingManager.h"
#include "game/play/GameScreen.h"
#include "game/play/PlayerController.h"
#include "game/screens/AboutDialog.h"
#include "game/screens/DebugScreen.h"
#include "game/screens/DialogBase.h"
#include "game/screens/RankingScreen.h"
#include "game/screens/ShipSelect.h"
#include "game/screens/TitleScreen.h"
#include "services/advertising/FakeAdvertising.h"
#include "services/database/FakeDocumentDatabase.h"
#include "services/remoteconfig/FakeRemoteConfig.h"
#include "services/signin/FakeSignIn.h"
#include "tests/support/TestWorld.h"

using tovira::CloudManager;
using tovira::GameData;
using tovira::ScreenManager;
using tovira::testing::TestWorld;
using Num = ScreenManager::ScreenNum;

namespace {

// The whole game in a headless scene, driven by taps on named widgets as a player makes them.
struct Flow : ::testing::Test {
    engine::NullAudioBackend& audio = engine::Audio::UseNullBackend();
    TestWorld world;
    tovira::content::GameScene::Handles game;
    std::filesystem::path trace =
        std::filesystem::temp_directory_path() /
        ("tovira-flow-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".jsonl");

    void SetUp() override {
        CloudManager::Reset();
        tovira::RankingManager::ResetState();
        GameData::Reset();
        tovira::services::RemoteConfig::Use(std::make_shared<tovira::services::FakeRemoteConfig>());
        engine::Trace::Open(trace.string());
        game = tovira::content::GameScene::Build(world.Scene());
    }
    void TearDown() override {
        engine::Trace::Close();
        std::filesystem::remove(trace);
        tovira::services::RemoteConfig::Use(nullptr);
    }
    ScreenManager& Manager() { return *game.screens.Get(); }
    // Frames until the screen `num` has faded in, at most `seconds`.
    bool RunUntilShown(Num num, double seconds = 12.0) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            world.Step();
            if (Manager().CurrentScreenNum() == num && Manager().fade && !Manager().fade->isBusy())
                return true;
        }
        return false;
    }
    bool Tap(const std::string& widget) {
        auto at = engine::EventSystem::Of(world.Scene()).ScreenCentreOf(widget);
        if (!at) return false;
        world.BeforeEachFrame([p = *at] { engine::Input::FeedPointerDown(p); });
        world.Step();
        world.BeforeEachFrame([p = *at] { engine::Input::FeedPointerUp(p); });
        world.Step();
        world.BeforeEachFrame(nullptr);
        return true;
    }
    void PressBack() {
        world.BeforeEachFrame([] { engine::Input::FeedKeyDown(engine::Key::Escape); });
        world.Step();
        world.BeforeEachFrame([] { engine::Input::FeedKeyUp(engine::Key::Escape); });
        world.Step();
        world.BeforeEachFrame(nullptr);
    }
    // Ends the trace, which is in place only once closed.
    std::vector<std::string> ScreensTraced() {
        engine::Trace::Close();
        std::vector<std::string> names;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["event"] == "screen") names.push_back(j["name"]);
        }
        return names;
    }
};

TEST_F(Flow, StartsOnTheLogoThenTheTitleAndStartSailsIntoAPlayThatReturnsToTheTitle) {
    world.Step();
    EXPECT_EQ(Manager().CurrentScreenNum(), Num::Logo);
    ASSERT_TRUE(RunUntilShown(Num::Title));
    ASSERT_TRUE(Tap("StartButton"));
    ASSERT_TRUE(RunUntilShown(Num::Game, 3.0));
    auto* player = world.Scene().FindFirst<tovira::PlayerController>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(GameData::PlayerHeartCount(), 3) << "the first ship's hit points from the ship table";

    // Leaving through the pause dialog.
    ASSERT_TRUE(Tap("PauseButton"));
    EXPECT_TRUE(player->IsPause());
    ASSERT_TRUE(Tap("PauseTitle"));
    ASSERT_TRUE(RunUntilShown(Num::Title, 3.0));
    EXPECT_EQ(world.Scene().FindFirst<tovira::GameScreen>(), nullptr);
    EXPECT_EQ(ScreensTraced(), (std::vector<std::string>{"Logo", "Title", "Game", "Title"}));
}

TEST_F(Flow, TheBannerShowsAfterThePlaysFadeInAndIsGoneBeforeTheTitleIsMade) {
    auto ads = std::make_shared<tovira::services::FakeAdvertising>();
    tovira::services::Advertising::Use(ads);
    ASSERT_TRUE(RunUntilShown(Num::Title));
    ASSERT_TRUE(Tap("StartButton"));
    // The play screen fades in for a second: no banner yet.
    while (Manager().CurrentScreenNum() != Num::Game) world.Step();
    for (int i = 0; i < 50; ++i) {
        world.Step();
        EXPECT_EQ(ads->BannerCount(), 0);
    }
    ASSERT_TRUE(RunUntilShown(Num::Game, 2.0));
    world.Step();
    EXPECT_EQ(ads->BannerCount(), 1);
    ASSERT_TRUE(Tap("PauseButton"));
    ASSERT_TRUE(Tap("PauseTitle"));
    for (int i = 0; i < 300 && !world.Scene().FindFirst<tovira::TitleScreen>(); ++i) {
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
    world.Step(20);
    auto* about = world.Scene().FindFirst<tovira::AboutDialog>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->IsOpen());
    EXPECT_NE(about->version->text.find(engine::Application::Version()), std::string::npos);

    // The Start button is still there, behind the dialog's backdrop.
    Tap("StartButton");
    world.Step(90);
    EXPECT_EQ(Manager().CurrentScreenNum(), Num::Title);

    PressBack();
    world.Step(20);
    EXPECT_FALSE(about->IsOpen());
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    PressBack();
    EXPECT_TRUE(engine::Application::IsQuitRequested()) << "with no dialog open, Back leaves the game";
}

TEST_F(Flow, TheSoundSwitchIsSaved) {
    ASSERT_TRUE(RunUntilShown(Num::Title));
    ASSERT_TRUE(tovira::SaveData::BgmEnable());
    Tap("SoundButton");
    EXPECT_FALSE(tovira::SaveData::BgmEnable());
    EXPECT_FALSE(tovira::SaveData::SeEnable());
}

TEST_F(Flow, AfterAPlayTheRankingButtonShowsThePlayersEntryAndBackReturnsToTheTitle) {
    auto signIn = std::make_shared<tovira::services::FakeSignIn>();
    auto db = std::make_shared<tovira::services::FakeDocumentDatabase>();
    tovira::services::SignIn::Use(signIn);
    tovira::services::DocumentDatabase::Use(db);
    db->Put("Tovira", {"other", {{"name", "Sora"}, {"score", std::int64_t{90}}}});

    ASSERT_TRUE(RunUntilShown(Num::Title));
    ASSERT_TRUE(Tap("StartButton"));
    ASSERT_TRUE(RunUntilShown(Num::Game, 3.0));
    EXPECT_TRUE(tovira::RankingManager::UpdateScore(120));  // as the play's display reports it
    ASSERT_TRUE(Tap("PauseButton"));
    ASSERT_TRUE(Tap("PauseTitle"));
    ASSERT_TRUE(RunUntilShown(Num::Title, 3.0));
    world.Step(5);
    ASSERT_TRUE(db->Find("Tovira", "fake-user-1")) << "the title uploaded the play's record";

    ASSERT_TRUE(Tap("RankingButton"));
    ASSERT_TRUE(RunUntilShown(Num::Ranking, 3.0));
    world.Step(90);
    auto* ranking = world.Scene().FindFirst<tovira::RankingScreen>();
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->ErrorKey(), "");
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

    struct Entry {
        engine::InputField* field;
        const char* typed;
        void (tovira::DebugScreen::*handler)();
    };
    tovira::SaveData::SetCoin(40);
    const Entry entries[] = {{debug->coinInput.Get(), "12x", &tovira::DebugScreen::OnCoinInput},
                             {debug->hiscoreInput.Get(), "777", &tovira::DebugScreen::OnHiScoreInput},
                             {debug->getcoinInput.Get(), "25", &tovira::DebugScreen::OnGetCoinInput}};
    for (const Entry& e : entries) {
        e.field->SetText(e.typed);
        (debug->*e.handler)();
    }
    EXPECT_EQ(tovira::SaveData::Coin(), 40) << "letters change nothing";
    EXPECT_EQ(debug->coinInput->GetText(), "40");
    EXPECT_EQ(tovira::SaveData::HiScore(), 777);
    EXPECT_EQ(GameData::Coin(), 25);

    PressBack();
    ASSERT_TRUE(RunUntilShown(Num::Logo, 3.0));
    ASSERT_TRUE(RunUntilShown(Num::Title));
    auto* select = world.Scene().FindFirst<tovira::ShipSelect>();
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(select->IsCoinCounting()) << "the coins set there are counted in on the next title";
    EXPECT_EQ(ScreensTraced(), (std::vector<std::string>{"Logo", "Title", "Debug", "Logo", "Title"}));
}

}  // namespace
