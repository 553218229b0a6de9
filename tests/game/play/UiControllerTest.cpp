/*
 * Drives the play screen's controller through a world that moves only when a test steps it, then
 * checks the texts, active flags, flying tokens and saved values that result. Saved or shared
 * values a test needs are set after its PlayScreen is built and before the first step, because
 * that step runs the controller's start. Actions are called on the controller directly, and
 * RunSeconds or Step lets timers and tweens catch up. GameData, SaveData and RankingManager are
 * static, so their values are reached without going through the screen. Two tests also read the
 * trace file back to count the events written.
 */
#include "game/play/UiController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/Trace.h"
#include "game/core/GameConst.h"
#include "game/core/SaveData.h"
#include "tests/game/play/PlayScreen.h"

using engine::SceneObject;
using tovira::GameConst;
using tovira::GameData;
using tovira::RankingManager;
using tovira::SaveData;
using tovira::TweenMove;
using tovira::testing::PlayScreen;

namespace {

// One step at 60 per second; subtracting it from a duration stops a run just short of a deadline.
constexpr double Frame = 1.0 / 60.0;

// Recognises a token by its TweenMove, so any other live child carrying one would be counted as
// well. Objects already destroyed but still listed are skipped, and the result keeps the child
// order, which the tests index by the order of their AddCoin calls.
std::vector<engine::Ref<SceneObject>> Coins(PlayScreen& play) {
    std::vector<engine::Ref<SceneObject>> out;
    for (engine::Transform* child : play.ui->GetTransform().Children())
        if (child->Owner().IsAlive() && child->Owner().GetComponent<TweenMove>())
            out.push_back(child->Owner());
    return out;
}

// Expects one JSON object per line; a line that does not parse throws and fails the calling test.
// A file that cannot be opened yields an empty list, so callers must check the number of lines.
// Close the trace before calling this.
std::vector<nlohmann::json> ReadTrace(const std::string& path, const std::string& event) {
    std::ifstream in(path);
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        // On a line without an "event" key this lookup adds a null, which equals no string, so the
        // line is passed over.
        if (j["event"] == event) out.push_back(j);
    }
    return out;
}

}  // namespace

TEST(UiControllerStart, APlayStartsFromZeroWithTheTimerHiddenAndTheButtonOnlyWithUsesLeft) {
    GameData::Reset();
    GameData::SetCoin(17);  // the last play's coins
    PlayScreen play;
    // Set again after construction, so the start that runs in the next step certainly meets 17 and
    // has to clear it itself.
    GameData::SetCoin(17);
    play.world.Step();
    EXPECT_EQ(GameData::Coin(), 0);
    EXPECT_EQ(play.coinText->text, "0");
    EXPECT_EQ(play.scoreText->text, "0");
    EXPECT_EQ(play.ui->Score(), 0);
    EXPECT_EQ(play.ui->Boss(), 0);
    EXPECT_EQ(play.ui->SuperBombLastCount(), 0);
    EXPECT_FALSE(play.superBombCount->Owner().ActiveSelf());
    EXPECT_EQ(play.timerText->text, "TIME 0");
    EXPECT_FALSE(play.timerText->Owner().ActiveSelf());
    EXPECT_FALSE(play.superBombButton->ActiveSelf());
}

TEST(UiControllerStage, TheBannerReadsStageAndTheNumberWithoutASpace) {
    PlayScreen play;
    play.world.Step();
    // Two digits, so the whole number must follow the word: 12 gives "STAGE12".
    play.ui->ShowStage(12);
    EXPECT_EQ(play.stageText->text, "STAGE12");
    EXPECT_TRUE(play.ui->stage->ActiveSelf());
}

TEST(UiControllerTimer, CountsWholeSecondsWhileOnAndStandsStillWhenStopped) {
    PlayScreen play;
    play.world.Step();
    // About 2.5 seconds have passed, and the text drops the fraction: rounding up would already
    // show 3.
    play.world.RunSeconds(2.5);
    EXPECT_EQ(play.timerText->text, "TIME 2");
    play.ui->StopTimer();
    play.world.RunSeconds(3.0);
    EXPECT_EQ(play.timerText->text, "TIME 2");
    play.ui->RestartTimer();
    // The clock resumes from about 2.5, so 0.6 more gives 3.1 and reads 3. Starting over would
    // read 0, and counting the stopped 3 seconds would read 6.
    play.world.RunSeconds(0.6);
    EXPECT_EQ(play.timerText->text, "TIME 3");
}

// ---- super bombs

TEST(UiControllerSuperBomb, TheCountNeverFallsBelowZeroAndItsTextShowsOnlyWhileSomeAreLeft) {
    PlayScreen play;
    play.world.Step();
    // Subtracting at zero must leave zero, not -1, and must not bring the text up.
    play.ui->SubSuperBombCount();
    EXPECT_EQ(play.ui->SuperBombLastCount(), 0);
    EXPECT_FALSE(play.superBombCount->Owner().ActiveSelf());

    play.ui->AddSuperBombCount(GameConst::SuperBombCount);
    EXPECT_EQ(play.superBombCount->text, "40");
    EXPECT_TRUE(play.superBombCount->Owner().ActiveSelf());
    // 40 less 39 leaves 1, the last value at which the text is still shown; the next subtraction
    // reaches 0 and hides it.
    for (int i = 0; i < 39; ++i) play.ui->SubSuperBombCount();
    EXPECT_EQ(play.superBombCount->text, "1");
    EXPECT_TRUE(play.superBombCount->Owner().ActiveSelf());
    play.ui->SubSuperBombCount();
    EXPECT_EQ(play.ui->SuperBombLastCount(), 0);
    EXPECT_FALSE(play.superBombCount->Owner().ActiveSelf());
}

TEST(UiControllerSuperBomb, TwoBoughtUsesGrantTwentyEachAndTheButtonComesBackOnceWithOneLeft) {
    const std::string path = ::testing::TempDir() + "ui_button_trace.jsonl";
    ASSERT_TRUE(engine::Trace::Open(path));
    {
        // The inner block destroys the screen before the trace is closed and read.
        PlayScreen play;
        GameData::SuperBombItemCount = 2;
        play.world.Step();
        ASSERT_TRUE(play.superBombButton->ActiveSelf());
        EXPECT_EQ(play.superBombButtonCount->text, "2");
        // The multiplier mark goes with two or more uses: it is on at 2 and off once a single use
        // remains.
        EXPECT_TRUE(play.superBombXCount->ActiveSelf());

        play.ui->OnSuperBombButton();
        // One press moves a use into play: the bombs go from 0 to 20, the stock from 2 to 1, and
        // the button hides at once.
        EXPECT_EQ(play.ui->SuperBombLastCount(), 20);
        EXPECT_EQ(GameData::SuperBombItemCount, 1);
        EXPECT_FALSE(play.superBombButton->ActiveSelf());
        EXPECT_EQ(play.superBombButtonCount->text, "1");
        EXPECT_FALSE(play.superBombXCount->ActiveSelf());
        // Two seconds are 120 frames. After 118 the button must still be hidden and two more bring
        // it back, which pins the wait to that small window.
        play.world.RunSeconds(2.0 - 2 * Frame);
        EXPECT_FALSE(play.superBombButton->ActiveSelf());
        play.world.Step(2);
        EXPECT_TRUE(play.superBombButton->ActiveSelf());

        play.ui->OnSuperBombButton();  // still in the first stage message: nothing fired yet
        // The second use adds to the bombs still held, 20 + 20, instead of replacing them.
        EXPECT_EQ(play.ui->SuperBombLastCount(), 40);
        EXPECT_EQ(GameData::SuperBombItemCount, 0);
        // Twice the wait that brought the button back before; with no uses left it must stay
        // hidden.
        play.world.RunSeconds(4.0);
        EXPECT_FALSE(play.superBombButton->ActiveSelf());
    }
    engine::Trace::Close();
    int uses = 0;
    // The comparison adds 1 for each matching event, so two presses must give exactly 2.
    for (const auto& l : ReadTrace(path, "analytics")) uses += l["name"] == "af_use_item_attack";
    std::remove(path.c_str());
    EXPECT_EQ(uses, 2);
}

// ---- score and bosses

TEST(UiControllerScore, ANewBestIsSavedAsSoonAsTheScorePassesIt) {
    PlayScreen play;
    // With a best of 5, the first 3 points stay below it, the next 3 make 6 and pass it, and one
    // more makes 7, which must be saved again even though the best was already beaten.
    SaveData::SetHiScore(5);
    play.world.Step();
    play.ui->AddScore(3);
    EXPECT_FALSE(play.ui->IsNewScore());
    EXPECT_EQ(SaveData::HiScore(), 5);
    EXPECT_FALSE(RankingManager::IsNeedUpdate());
    EXPECT_EQ(play.scoreText->color, engine::colors::Yellow);  // the flash starts

    play.ui->AddScore(3);
    EXPECT_TRUE(play.ui->IsNewScore());
    EXPECT_EQ(SaveData::HiScore(), 6);
    EXPECT_TRUE(RankingManager::IsNeedUpdate());
    play.ui->AddScore(1);
    EXPECT_TRUE(play.ui->IsNewScore());
    EXPECT_EQ(SaveData::HiScore(), 7);
    EXPECT_EQ(play.scoreText->text, "7");
    play.world.RunSeconds(0.5);
    EXPECT_EQ(play.scoreText->color, engine::colors::White);
}

TEST(UiControllerScore, BossesSunkAreCountedAndTheBestCountSavedWhenPassed) {
    PlayScreen play;
    SaveData::SetHiBoss(1);
    play.world.Step();
    // The first boss only equals the saved best of 1; the second makes 2 and replaces it.
    play.ui->AddBoss();
    EXPECT_EQ(play.ui->Boss(), 1);
    EXPECT_EQ(SaveData::HiBoss(), 1);
    play.ui->AddBoss();
    EXPECT_EQ(play.ui->Boss(), 2);
    EXPECT_EQ(SaveData::HiBoss(), 2);
}

// ---- coins

TEST(UiControllerCoin, ThreeCoinsLandOneByOneAndAreSavedAsTheyLand) {
    const std::string path = ::testing::TempDir() + "ui_coin_trace.jsonl";
    ASSERT_TRUE(engine::Trace::Open(path));
    {
        PlayScreen play;
        SaveData::SetCoin(10);
        play.world.Step();
        // The throws are 0.1 seconds apart, so the landings are too. The first token has flown for
        // 0.3 seconds when the loop ends and has not landed yet.
        for (int i = 0; i < 3; ++i) {
            play.ui->AddCoin(glm::vec3(0, 0, 4), 1, tovira::UiController::Coin::Small);
            play.world.RunSeconds(0.1);
        }
        EXPECT_EQ(Coins(play).size(), 3u);
        EXPECT_EQ(GameData::Coin(), 0);
        std::vector<int> counted, saved;
        for (int i = 0; i < 60; ++i) {
            play.world.Step();
            // Notes the count on the first frame and then only when it changes. Two coins landing
            // in one frame would leave a gap in the list, and the saved total is read in the same
            // frame to show it is written with the landing.
            if (counted.empty() || counted.back() != GameData::Coin()) {
                counted.push_back(GameData::Coin());
                saved.push_back(SaveData::Coin());
                EXPECT_EQ(play.coinText->text, std::to_string(GameData::Coin()));
            }
        }
        EXPECT_EQ(counted, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(saved, (std::vector<int>{10, 11, 12, 13}));
        play.world.Step();
        EXPECT_TRUE(Coins(play).empty());  // each token removes itself after landing
    }
    engine::Trace::Close();
    const auto lines = ReadTrace(path, "coin");
    std::remove(path.c_str());
    // Stops here on a wrong count, since the loop below indexes three lines.
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i]["value"], 1);
        EXPECT_EQ(lines[i]["savedCoin"], 11 + static_cast<int>(i));
    }
}

TEST(UiControllerCoin, ASmallCoinStartsWhereTheCameraSeesItAndLandsOnTheCoinCounter) {
    PlayScreen play;
    play.world.Step();
    // A world point is projected to the screen: one on the camera's axis must come out at the
    // middle, local (0, 0), while the one 2 units aside must be clearly off it.
    play.ui->AddCoin(glm::vec3(0, 3, 10), 1,
                     tovira::UiController::Coin::Small);  // straight ahead of the camera
    play.ui->AddCoin(glm::vec3(2, 3, 10), 1, tovira::UiController::Coin::Small);  // off to one side
    std::vector<engine::Ref<SceneObject>> coins = Coins(play);
    ASSERT_EQ(coins.size(), 2u);
    const glm::vec3 centre = coins[0]->GetTransform().LocalPosition();
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    EXPECT_GT(std::abs(coins[1]->GetTransform().LocalPosition().x), 10.0f);
    // One frame short of half a second, the token is nearly at the counter but still exists, so
    // its position can be read.
    play.world.RunSeconds(0.5 - Frame);
    const glm::vec3 target = play.coinPos->GetTransform().Position();
    EXPECT_LT(glm::distance(coins[0]->GetTransform().Position(), target), 40.0f);
}

TEST(UiControllerCoin, ABigCoinStartsAtTheCentreShowsItsCountAndScale) {
    PlayScreen play;
    play.world.Step();
    // The 30 is both the number on the token and the amount credited; 0.8 is its scale.
    play.ui->AddCoin(glm::vec2(0, 0), 30, tovira::UiController::Coin::Big, 0.8f);
    std::vector<engine::Ref<SceneObject>> coins = Coins(play);
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0]->Name(), "BigCoin");
    EXPECT_EQ(coins[0]->GetComponentInChildren<engine::Text>()->text, "30");
    EXPECT_EQ(coins[0]->GetTransform().LocalScale(), glm::vec3(0.8f));
    // Still in flight at 0.9 seconds and landed by 1.1, when the full 30 arrives at once.
    play.world.RunSeconds(0.9);
    EXPECT_EQ(GameData::Coin(), 0);
    play.world.RunSeconds(0.2);
    EXPECT_EQ(GameData::Coin(), 30);
    EXPECT_EQ(SaveData::Coin(), 30);
}

TEST(UiControllerCoin, ACoinStillFlyingWhenTheScreenGoesIsNotCredited) {
    PlayScreen play;
    play.world.Step();
    play.ui->AddCoin(glm::vec3(0, 0, 4), 1, tovira::UiController::Coin::Small);
    play.world.RunSeconds(0.2);
    // Takes the screen away in mid-flight. The second that follows is longer than a small coin's
    // flight, so a credit that outlived the screen would show up here.
    engine::Destroy(*play.root);
    play.world.RunSeconds(1.0);
    EXPECT_EQ(GameData::Coin(), 0);
    EXPECT_EQ(SaveData::Coin(), 0);
}

TEST(UiControllerIndicators, WarningBossGameOverHighScoreAndLoading) {
    PlayScreen play;
    play.world.Step();
    play.ui->WarningOn();
    EXPECT_TRUE(play.ui->warning->ActiveSelf());
    play.ui->BossOn(true);
    EXPECT_TRUE(play.ui->boss->ActiveSelf());
    play.ui->BossOn(false);
    EXPECT_FALSE(play.ui->boss->ActiveSelf());
    play.ui->GameOver();
    EXPECT_TRUE(play.ui->gameOver->ActiveSelf());
    // The high score display takes the place of the game over one, so the two are not on together.
    play.ui->HiScore();
    EXPECT_FALSE(play.ui->gameOver->ActiveSelf());
    EXPECT_TRUE(play.ui->hiScore->ActiveSelf());
    EXPECT_FALSE(play.ui->IsShowLoading());
    // Switches the object on directly, as IsShowLoading reports its active state.
    play.ui->loading->SetActive(true);
    EXPECT_TRUE(play.ui->IsShowLoading());
}

TEST(UiControllerScore, TheScoreOfABreakRisesWhereItBrokeAndGoesUnlessMotionIsReduced) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        PlayScreen play;
        SaveData::SetReducedMotion(reduced);
        // The popup needs a Text for the points and a TweenMove, whose completeDestroy removes it
        // when the 0.8 seconds are over.
        play.ui->scorePopup = engine::Template("ScorePopup", [](SceneObject& o) {
            o.AddComponent<engine::RectTransform>();
            o.AddComponent<engine::Text>();
            auto& rise = o.AddComponent<TweenMove>();
            rise.time = 0.8f;
            rise.completeDestroy = true;
        });
        play.world.Step();
        // Selects by name, because a popup has a TweenMove just as a coin does and Coins would mix
        // the two.
        const auto popups = [&play] {
            std::vector<engine::Ref<SceneObject>> out;
            for (engine::Transform* child : play.ui->GetTransform().Children())
                if (child->Owner().IsAlive() && child->Owner().Name() == "ScorePopup")
                    out.push_back(child->Owner());
            return out;
        };
        play.ui->AddScoreAt(10, glm::vec3(0, 3, 10));  // straight ahead of the camera
        play.ui->AddScoreAt(0, glm::vec3(0, 3, 10));   // nothing earned, nothing shown
        EXPECT_EQ(play.ui->Score(), 10) << "the points count either way";
        EXPECT_EQ(play.scoreText->text, "10");
        const auto shown = popups();
        if (reduced) {
            EXPECT_TRUE(shown.empty());
            // With reduced motion there is no popup, and the checks below read shown[0].
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->GetComponent<engine::Text>()->text, "+10");
        const glm::vec3 start = shown[0]->GetTransform().LocalPosition();
        EXPECT_NEAR(start.x, 0.0f, 1e-3f) << "where it broke";
        EXPECT_NEAR(start.y, 0.0f, 1e-3f);
        // Half of the 0.8 seconds: the popup is still there and part of the way up. The later 0.6
        // brings the total to 1.0, past its end.
        play.world.RunSeconds(0.4);
        ASSERT_EQ(popups().size(), 1u);
        const float risen = shown[0]->GetTransform().LocalPosition().y - start.y;
        EXPECT_GT(risen, 0.0f);
        EXPECT_LE(risen, tovira::UiController::PopupRise);
        play.world.RunSeconds(0.6);
        EXPECT_TRUE(popups().empty()) << "gone in under a second";
    }
}
