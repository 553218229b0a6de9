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
#include "game/play/GameScreen.h"
#include "game/play/PlayerController.h"
#include "game/screens/AboutDialog.h"
#include "game/screens/DialogBase.h"
#include "game/screens/TitleScreen.h"
#include "services/advertising/FakeAdvertising.h"
#include "services/remoteconfig/FakeRemoteConfig.h"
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
    std::vector<std::string> ScreensTraced() const {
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

TEST_F(Flow, TheSoundSwitchIsSavedAndTheRankingButtonOpensNothingYet) {
    ASSERT_TRUE(RunUntilShown(Num::Title));
    ASSERT_TRUE(tovira::SaveData::BgmEnable());
    Tap("SoundButton");
    EXPECT_FALSE(tovira::SaveData::BgmEnable());
    EXPECT_FALSE(tovira::SaveData::SeEnable());
    Tap("RankingButton");
    world.Step(90);
    EXPECT_EQ(Manager().CurrentScreenNum(), Num::Title);
}

}  // namespace
