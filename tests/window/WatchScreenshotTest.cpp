// Renders the ranking with its watch buttons and a watched play over fake services, writes the
// pictures for people to look at (ranking-watch.png, watched-play.png) and checks what each
// must show.
#include <filesystem>

#include <gtest/gtest.h>

#include "content/screens/GameScene.h"
#include "content/screens/PlayReplay.h"
#include "engine/app/Application.h"
#include "engine/audio/Audio.h"
#include "engine/backend/sdl/Png.h"
#include "game/core/WatchedPlay.h"
#include "game/online/CloudManager.h"
#include "game/online/RankingManager.h"
#include "game/play/PlayRecord.h"
#include "game/play/ReplayScreen.h"
#include "game/screens/RankingScreen.h"
#include "game/screens/ScreenManager.h"
#include "services/database/FakeDocumentDatabase.h"
#include "services/plays/FakePlays.h"
#include "services/signin/FakeSignIn.h"
#include "tests/support/ScreenManagerTestAccess.h"
#include "tests/support/TestWorld.h"
#include "tests/window/WindowTestContext.h"

namespace {

using Num = tovira::ScreenManager::ScreenNum;
using tovira::testing::Picture;

// Serves as both the input's screen size and the picture's size, so the pixel areas checked below
// are measured in it.
constexpr glm::ivec2 Size{540, 960};

class WatchScreenshot : public ::testing::Test {
protected:
    // The fakes and their data go in before the scene is built and stepped, because the sign-in
    // already runs during the 400 steps at the end.
    void SetUp() override {
        tovira::CloudManager::Reset();
        tovira::RankingManager::ResetState();
        tovira::services::SignIn::Use(signIn);
        tovira::services::DocumentDatabase::Use(db);
        tovira::services::Plays::Use(plays);
        engine::Input::SetScreenSize(glm::vec2(Size));
        const char* names[] = {"うみ", "Sora", "かぜ", "Nami", "しお", "Kai", "ほし", "Riku"};
        for (int i = 0; i < 8; ++i) {
            tovira::services::Document d{
                "p" + std::to_string(i),
                {{"name", std::string(names[i])}, {"score", std::int64_t{2400 - 170 * i}}}};
            // Entries 2 and 5 get no replay id, so the list holds rows both with and without a
            // play to watch.
            if (i % 3 != 2) d.fields["replayId"] = "r" + std::to_string(i);
            db->Put("Tovira", d);
        }
        tovira::PlayRecord record;
        // Version and table digest come from the running build, so the record matches the game
        // that plays it back.
        record.gameVersion = engine::Application::Version();
        record.tables = tovira::content::PlayReplay::TablesDigest();
        record.courseSeed = record.randomSeed = 11;
        record.ship = 2;
        // At 60 steps a second this is 30 seconds, well beyond the six the test runs, so the play
        // is still going when its picture is taken.
        record.ticks = 60 * 30;
        record.score = 2400;
        // Inputs fall at ticks 30, 75, 120 and so on up to 1785. The whole-number t / 45 gives 0,
        // 1, 2, so they alternate Right, Left, Right.
        for (std::uint32_t t = 30; t < record.ticks; t += 45)
            record.inputs.push_back(
                {t, (t / 45) % 2 ? tovira::PlayInput::Action::Left : tovira::PlayInput::Action::Right});
        plays->replays["r0"] = record.Write();
        game = tovira::content::GameScene::Build(world.Scene());
        world.Step(400);  // the start-up, the title and the sign-in
    }
    // The services are registered outside the fixture, so the fakes are taken out again for the
    // tests that follow.
    void TearDown() override {
        tovira::RankingManager::ResetState();
        tovira::services::SignIn::Use(nullptr);
        tovira::services::DocumentDatabase::Use(nullptr);
        tovira::services::Plays::Use(nullptr);
    }
    // Steps the world once before drawing, so each picture also moves the game on by one step. A
    // failed write is reported but the picture is still returned, and the checks on its content go
    // ahead.
    Picture Shoot(const std::string& name) {
        world.Step(1);
        Picture p = tovira::testing::WindowTestContext::Get().Render(world.Scene(), Size);
        const auto out = std::filesystem::path(TOVIRA_WINDOW_TEST_OUT) / name;
        std::filesystem::create_directories(out.parent_path());
        std::string error;
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_TRUE((engine::Png{p.width, p.height, p.pixels}.Write(out.string(), error))) << error;
        return p;
    }

    // Members are built in the order declared, so the null audio is in place before the world and
    // the game exist.
    engine::NullAudioBackend& audio = engine::Audio::UseNullBackend();
    tovira::testing::TestWorld world;
    tovira::content::GameScene::Handles game;
    std::shared_ptr<tovira::services::FakeSignIn> signIn = std::make_shared<tovira::services::FakeSignIn>();
    std::shared_ptr<tovira::services::FakeDocumentDatabase> db =
        std::make_shared<tovira::services::FakeDocumentDatabase>();
    std::shared_ptr<tovira::services::FakePlays> plays = std::make_shared<tovira::services::FakePlays>();
};

}  // namespace

TEST_F(WatchScreenshot, TheRankingsWatchButtonsAndAWatchedPlay) {
    TOVIRA_NEED_WINDOW();
    tovira::ScreenManager& screens = *game.screens.Get();
    ASSERT_EQ(screens.CurrentScreenNum(), Num::Title);
    screens.SwitchTo(Num::Ranking);
    world.Step(240);
    auto* ranking = world.Scene().FindFirst<tovira::RankingScreen>();
    ASSERT_NE(ranking, nullptr);
    ASSERT_EQ(ranking->ErrorKey(), "");
    const Picture list = Shoot("ranking-watch.png");
    // Five of the eight rows have a gold watch disc beside the name column.
    EXPECT_GT(list.Count(300, 0, 360, Size.y, {255, 214, 64}, 40), 5 * 200) << "the watch buttons";

    // Entry p0 has the highest score, 2400, and its id r0 is the one a record was stored under.
    ranking->OnWatch(0);
    world.Step(60 * 6);  // the download, the fade and five seconds of the play
    ASSERT_EQ(screens.CurrentScreenNum(), Num::Replay);
    ASSERT_NE(world.Scene().FindFirst<tovira::ReplayScreen>(), nullptr);
    const Picture play = Shoot("watched-play.png");
    // Picture rows count from the top, so this area is the bottom 130 rows, y 830 to 959.
    EXPECT_GT(play.Count(0, Size.y - 130, Size.x, Size.y, {255, 214, 64}, 40), 200)
        << "the strip naming whose play it is";
}
