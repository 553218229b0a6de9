/*
 * Follows a boss battle through the player controller: the arrival, the timed reward after the
 * boss is cleared, the reward for different stages, and a wreck during the battle. Each test sails
 * a PlayScreen, calls BossBattleStart or SetBossClear directly or rams an object, then steps the
 * world and checks modes, sounds, display, coins and score. Boss mode and ship status are separate
 * states, and several tests depend on how they combine. Analytics events are read from captured
 * log lines, so the capture has to be created before the screen to see the events of the first
 * stage.
 */
#include "game/play/PlayerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/time/Time.h"
#include "game/core/GameConst.h"
#include "game/core/SaveData.h"
#include "tests/game/play/PlayScreen.h"
#include "tests/support/LogCapture.h"

using engine::SceneObject;
using tovira::GameConst;
using tovira::GameData;
using tovira::GameScreenSound;
using tovira::PlayerController;
using tovira::PlayerControllerTestAccess;
using tovira::SaveData;
using tovira::testing::LogCapture;
using tovira::testing::PlayScreen;
using BossMode = PlayerController::BossMode;
using Status = PlayerController::Status;

namespace {

/// The analytics events sent while it lives, as "name , key , value".
class Events {
public:
    // Captures plain log messages alone, the kind in which the events are written.
    Events() : log({engine::LogType::Log}) {}

    std::vector<std::string> All() const {
        std::vector<std::string> out;
        const std::string prefix = "<color=lime>LogEvent : af_";
        // Cuts away the opening prefix and the last 8 characters, the length of "</color>". What
        // is left of a message is, for example, "start_boss , stage_id , 1".
        for (const std::string& m : log.messages)
            if (m.rfind(prefix, 0) == 0) out.push_back(m.substr(prefix.size(), m.size() - prefix.size() - 8));
        return out;
    }
    // Compares the whole text, value included, so an event with another stage number does not
    // count.
    int Count(const std::string& event) const {
        const std::vector<std::string> all = All();
        return static_cast<int>(std::count(all.begin(), all.end(), event));
    }
    int CountNamed(const std::string& name) const {
        int n = 0;
        for (const std::string& e : All())
            if (e.rfind(name + " ", 0) == 0) ++n;
        return n;
    }

private:
    LogCapture log;
};

// Counts how often a sound was started, where PlayScreen::Played tells just whether it was.
int Plays(const PlayScreen& play, GameScreenSound n) {
    int count = 0;
    for (const std::string& r : play.Requests(n))
        if (r.rfind("play", 0) == 0) ++count;
    return count;
}

/// Puts the play into stage `stage` the way the stage messages do, before the ship sails.
void SailInStage(PlayScreen& play, int stage) {
    // Sailing begins in stage 1, so stage 1 needs no further call. The loop that follows depends
    // on SetWorld raising StageId; it would not end otherwise.
    play.StartSailing();
    while (play.worldManager->StageId() < stage) play.worldManager->SetWorld();
}

}  // namespace

// ---- the boss arrives

TEST(PlayerBossStart, WarnsSwitchesTheMusicShowsTheIndicatorAndReportsTheStageShown) {
    // Created before the screen, so events sent while it is built or starts sailing are captured
    // too.
    Events events;
    PlayScreen play;
    play.StartSailing();
    ASSERT_EQ(play.stageText->text, "STAGE1");
    ASSERT_TRUE(play.sound->IsPlaying(GameScreenSound::Bgm));

    play.player->BossBattleStart(42.0f);
    EXPECT_EQ(play.player->GetBossMode(), BossMode::Battle);
    EXPECT_FLOAT_EQ(play.player->BossPos(), 42.0f);
    EXPECT_FALSE(play.sound->IsPlaying(GameScreenSound::Bgm));
    EXPECT_TRUE(play.sound->IsPlaying(GameScreenSound::Boss));
    EXPECT_EQ(Plays(play, GameScreenSound::Warning), 1);
    EXPECT_TRUE(play.ui->warning->ActiveSelf());
    EXPECT_TRUE(play.ui->boss->ActiveSelf());
    EXPECT_EQ(events.Count("start_boss , stage_id , 1"), 1);
    // The battle changes the boss mode and leaves the ship's status alone: it goes on sailing.
    EXPECT_EQ(play.player->GetStatus(), Status::Running);
}

// The name becomes part of the generated test's name, so it may hold letters, digits and
// underscores but no spaces.
struct SilentCase {
    const char* name;
    Status status;
};

class PlayerBossSilent : public ::testing::TestWithParam<SilentCase> {};

INSTANTIATE_TEST_SUITE_P(WreckedShip, PlayerBossSilent,
                         ::testing::Values(SilentCase{"WaitingForTheDecision", Status::Wait},
                                           SilentCase{"BeingRestored", Status::Continue}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A boss can arrive while the ship is wrecked. The battle is then noted silently, and its music
// begins when the ship sails again; warning, indicator and start event do not follow later.
TEST_P(PlayerBossSilent, OnlyTheModeIsSetAndTheContinueBringsTheBossMusicWithoutTheWarning) {
    Events events;
    PlayScreen play;
    play.StartSailing();
    // With one point left, a single rock is enough to wreck the ship.
    GameData::SetPlayerHp(1);
    play.Ram("Rock");
    // Long enough for the crash to run out and the status to reach Wait, which the next line
    // confirms before the status under test is forced.
    play.world.RunSeconds(1.1);
    ASSERT_EQ(play.player->GetStatus(), Status::Wait);
    PlayerControllerTestAccess::SetStatus(*play.player, GetParam().status);

    // No frame runs between setting the status and this call, so the Continue case is met before
    // the controller has acted on it.
    play.player->BossBattleStart(50.0f);
    EXPECT_EQ(play.player->GetBossMode(), BossMode::Battle);
    EXPECT_FLOAT_EQ(play.player->BossPos(), 50.0f);
    EXPECT_FALSE(play.sound->IsPlaying(GameScreenSound::Boss));
    EXPECT_EQ(Plays(play, GameScreenSound::Warning), 0);
    EXPECT_FALSE(play.ui->warning->ActiveSelf());
    EXPECT_FALSE(play.ui->boss->ActiveSelf());
    EXPECT_EQ(events.CountNamed("start_boss"), 0);

    // Stands for a granted continue; one frame is enough to turn it into Running.
    PlayerControllerTestAccess::SetStatus(*play.player, Status::Continue);
    play.world.Step();
    EXPECT_EQ(play.player->GetStatus(), Status::Running);
    EXPECT_TRUE(play.sound->IsPlaying(GameScreenSound::Boss));
    EXPECT_FALSE(play.ui->warning->ActiveSelf());
    EXPECT_FALSE(play.ui->boss->ActiveSelf());
    EXPECT_EQ(Plays(play, GameScreenSound::Warning), 0);
}

// ---- the boss is sunk

TEST(PlayerBossClear, TheWholeSequenceWithItsTimingsThenTheNextStageAndItsBoss) {
    Events events;
    PlayScreen play;
    play.StartSailing();
    // Longer than the fixture's bomb interval of 0.5 s, so at least one player bomb is under way
    // when the boss is cleared.
    play.world.RunSeconds(0.6);
    play.player->BossBattleStart(30.0f);
    // Both bombs are 1.2 to the side and 6 ahead, clear of the ship, so they can vanish through
    // the clear and not through a contact.
    play.Place("BossBomb", play.ShipPosition() + glm::vec3(1.2f, 0, 6));
    play.Place("EnemyBomb", play.ShipPosition() + glm::vec3(-1.2f, 0, 6));
    ASSERT_GE(play.Count("PlayerBomb"), 1u);
    const int coins = GameData::Coin();
    const glm::vec3 bossAt{1.2f, 0.5f, 30.0f};

    const double t0 = engine::Time::GameTime();
    // Runs frames until t seconds after the clear. The small tolerance keeps rounding in the
    // summed frame times from adding a frame. Calls come in pairs around a due moment: 3.9 and 4.1
    // bracket the treasure at 4 s, with about six frames to spare on each side.
    const auto at = [&](double t) {
        while (engine::Time::GameTime() < t0 + t - 1e-6) play.world.Step();
    };
    // The saved coins are compared separately from those in play, as both must be credited at
    // once.
    const int saved = SaveData::Coin();
    play.player->SetBossClear(bossAt);
    // Credited as the boss is cleared, before its coin is shown: a kill meanwhile keeps them.
    EXPECT_EQ(GameData::Coin(), coins + 30);
    EXPECT_EQ(SaveData::Coin(), saved + 30);
    EXPECT_EQ(play.player->GetBossMode(), BossMode::Clear);
    EXPECT_FALSE(play.ui->boss->ActiveSelf());
    EXPECT_EQ(events.Count("clear_boss , stage_id , 1"), 1);
    // Checked before any frame has run, so the bombs must be gone or untagged by the time
    // SetBossClear returns.
    EXPECT_EQ(play.Count("PlayerBomb") + play.Count("EnemyBomb") + play.Count("BossBomb"), 0u);
    EXPECT_EQ(play.ui->Boss(), 1);
    EXPECT_TRUE(play.worldManager->IsPause());
    // The foam is looked for after one frame, not directly after the call.
    play.world.Step();
    ASSERT_TRUE(play.foam->ActiveSelf());
    const glm::vec3 foamAt = play.foam->GetTransform().Position();
    EXPECT_FLOAT_EQ(foamAt.x, 1.2f);
    EXPECT_FLOAT_EQ(foamAt.y, -0.2f);  // the foam keeps its own height
    EXPECT_FLOAT_EQ(foamAt.z, 30.0f);
    // Kept to show at 14.9 s that the ship has not moved at all during the reward.
    const float z = play.AdvanceZ();

    // Contacts cost nothing while the reward runs.
    const int hp = GameData::PlayerHp();
    play.Ram("Rock");
    EXPECT_EQ(GameData::PlayerHp(), hp);
    // Read after the rock, so the 30 points at 10 s are measured from a settled value.
    const int score = play.ui->Score();

    at(3.9);
    EXPECT_EQ(play.Count("Treasure"), 0u);
    EXPECT_EQ(Plays(play, GameScreenSound::BossClear), 0);
    at(4.1);
    EXPECT_EQ(Plays(play, GameScreenSound::BossClear), 1);
    ASSERT_EQ(play.Count("Treasure"), 1u);
    SceneObject* treasure = play.scene.FindWithTag("Treasure");
    // The treasure goes under the screen root, the parent of the player object, and so does not
    // travel with the ship.
    EXPECT_EQ(treasure->GetTransform().Parent(), play.player->Owner().GetTransform().Parent());
    EXPECT_FLOAT_EQ(treasure->GetTransform().Position().x, bossAt.x);
    EXPECT_FLOAT_EQ(treasure->GetTransform().Position().y, bossAt.y);
    EXPECT_FLOAT_EQ(treasure->GetTransform().Position().z, bossAt.z);
    EXPECT_FLOAT_EQ(treasure->GetTransform().LocalScale().x, 0.8f);
    EXPECT_FLOAT_EQ(treasure->GetTransform().LocalScale().z, 0.8f);

    at(7.9);
    EXPECT_EQ(play.Count("Treasure"), 1u);
    // The counter still shows the old number although the coins were credited at the clear; it
    // catches up when the big coin lands.
    EXPECT_EQ(play.ui->coinText->text, std::to_string(coins));
    at(8.1);  // the big coin is in flight
    EXPECT_EQ(play.Count("Treasure"), 0u);
    EXPECT_EQ(play.ui->coinText->text, std::to_string(coins));
    at(9.1);  // it has landed, and the counter shows it
    EXPECT_EQ(play.ui->coinText->text, std::to_string(coins + 30));
    EXPECT_EQ(GameData::Coin(), coins + 30) << "credited once";

    // Points come later than coins: the coin has landed by 9.1 s, while the score and its sound
    // follow at 10 s.
    EXPECT_EQ(play.ui->Score(), score);
    at(9.9);
    EXPECT_EQ(play.ui->Score(), score);
    EXPECT_EQ(Plays(play, GameScreenSound::Item4), 0);
    at(10.1);
    EXPECT_EQ(play.ui->Score(), score + 30);
    EXPECT_EQ(Plays(play, GameScreenSound::Item4), 1);

    at(11.9);
    // Until 12 s everything still belongs to stage 1, and the one stage_start so far is the first
    // stage's.
    EXPECT_EQ(play.worldManager->StageId(), 1);
    EXPECT_TRUE(play.worldManager->IsPause());
    EXPECT_EQ(events.CountNamed("stage_start"), 1);
    at(12.1);  // the next stage's message
    EXPECT_EQ(play.stageText->text, "STAGE2");
    EXPECT_TRUE(play.ui->stage->ActiveSelf());
    EXPECT_EQ(events.Count("stage_start , stage_id , 2"), 1);
    EXPECT_EQ(play.worldManager->StageId(), 2);
    // The world is released with the message at 12 s, but the ship stands still for another 3 s,
    // until the boss mode returns to None.
    EXPECT_FALSE(play.worldManager->IsPause());
    EXPECT_EQ(play.player->GetStatus(), Status::Running);

    at(14.9);
    EXPECT_EQ(play.player->GetBossMode(), BossMode::Clear);
    EXPECT_FALSE(play.sound->IsPlaying(GameScreenSound::Bgm));
    EXPECT_EQ(play.player->PlayerSpeed(), 0.0f);
    EXPECT_EQ(play.AdvanceZ(), z);
    at(15.1);
    EXPECT_EQ(play.player->GetBossMode(), BossMode::None);
    EXPECT_TRUE(play.sound->IsPlaying(GameScreenSound::Bgm));
    EXPECT_EQ(play.player->GetStatus(), Status::Running);
    EXPECT_EQ(play.ui->Boss(), 1);

    // Sailing again from a standstill, and the next boss reports the stage now shown.
    at(16.1);
    // About 1.1 s after the release at 15 s, the ship is still gathering speed from zero; the
    // tolerance allows for the frame in which it started.
    EXPECT_NEAR(play.player->PlayerSpeed(), 0.55f, 0.03f);
    EXPECT_GT(play.AdvanceZ(), z);
    // A second battle in the same play shows that the first left nothing behind: the events name
    // stage 2 and the boss count goes from 1 to 2.
    play.player->BossBattleStart(play.AdvanceZ() + 20.0f);
    EXPECT_EQ(events.Count("start_boss , stage_id , 2"), 1);
    EXPECT_TRUE(play.ui->boss->ActiveSelf());
    play.player->SetBossClear({0, 0, play.AdvanceZ() + 20.0f});
    EXPECT_EQ(events.Count("clear_boss , stage_id , 2"), 1);
    EXPECT_EQ(play.ui->Boss(), 2);
}

// What one stage's boss gives. The values rise over five stages and then start again: stage 6 pays
// 30 like stage 1, and stage 10 pays 50 like stage 5, with the treasure growing by 0.05 a stage
// from 0.8 to 1.0.
struct RewardCase {
    int stage;
    int coins;
    int score;
    float scale;
};

class PlayerBossReward : public ::testing::TestWithParam<RewardCase> {};

INSTANTIATE_TEST_SUITE_P(Stages, PlayerBossReward,
                         ::testing::Values(RewardCase{1, 30, 30, 0.8f}, RewardCase{2, 35, 35, 0.85f},
                                           RewardCase{5, 50, 50, 1.0f}, RewardCase{6, 30, 30, 0.8f},
                                           RewardCase{10, 50, 50, 1.0f}),
                         [](const auto& instance) { return "Stage" + std::to_string(instance.param.stage); });

// No battle is started first: the clear alone has to give the reward and lead to the next stage.
TEST_P(PlayerBossReward, TheStagesBossGivesItsCoinsScoreAndTreasureSize) {
    const RewardCase c = GetParam();
    Events events;
    PlayScreen play;
    SailInStage(play, c.stage);
    const int coins = GameData::Coin();
    const int score = play.ui->Score();

    play.player->SetBossClear({0, 0, 30});
    EXPECT_EQ(events.Count("clear_boss , stage_id , " + std::to_string(c.stage)), 1);
    // One second past the treasure's appearance at 4 s and well before it goes at 8 s, so its size
    // can be read.
    play.world.RunSeconds(5.0);
    ASSERT_EQ(play.Count("Treasure"), 1u);
    EXPECT_FLOAT_EQ(play.scene.FindWithTag("Treasure")->GetTransform().LocalScale().y, c.scale);
    // Makes 15.5 s in all, just past the end of the sequence at 15 s, when coins, score, stage and
    // mode have all settled.
    play.world.RunSeconds(10.5);
    EXPECT_EQ(GameData::Coin() - coins, c.coins);
    EXPECT_EQ(play.ui->Score() - score, c.score);
    EXPECT_EQ(play.worldManager->StageId(), c.stage + 1);
    EXPECT_EQ(play.stageText->text, "STAGE" + std::to_string(c.stage + 1));
    EXPECT_EQ(play.player->GetBossMode(), BossMode::None);
}

TEST(PlayerBossClear, WithoutFoamOrTreasureSetTheRewardStillRunsToTheNextStage) {
    PlayScreen play;
    // Both are taken away after the screen is built and before it sails. The reward must pass over
    // a missing foam object and an empty template without stopping the steps that follow.
    play.bossShow->foamEffect = nullptr;
    play.bossShow->bigTreasure = engine::Template();
    play.StartSailing();
    const int coins = GameData::Coin();
    play.player->SetBossClear({0, 0, 30});
    play.world.RunSeconds(15.5);
    EXPECT_EQ(play.Count("Treasure"), 0u);
    EXPECT_EQ(GameData::Coin() - coins, 30);
    EXPECT_EQ(play.worldManager->StageId(), 2);
    EXPECT_EQ(play.player->GetBossMode(), BossMode::None);
}

// ---- a wreck by the boss

TEST(PlayerBossWreck, EndsTheBattleWithoutAnyOfTheClear) {
    Events events;
    PlayScreen play;
    play.StartSailing();
    play.player->BossBattleStart(30.0f);
    ASSERT_TRUE(play.ui->boss->ActiveSelf());
    const int coins = GameData::Coin();
    const int score = play.ui->Score();

    // The ship's points are not lowered beforehand, unlike in the rock test: contact with this
    // object wrecks it outright.
    play.Ram("Enemy4");
    EXPECT_EQ(play.player->GetStatus(), Status::Crash);
    EXPECT_EQ(play.player->GetBossMode(), BossMode::None);
    EXPECT_TRUE(play.player->IsBossCrash());
    EXPECT_FALSE(play.ui->boss->ActiveSelf());

    play.world.RunSeconds(1.1);
    PlayerControllerTestAccess::SetStatus(*play.player, Status::Continue);
    // Longer than the 15 s a full reward takes, so a sequence started by mistake would have shown
    // its coins, score or treasure by now.
    play.world.RunSeconds(16.0);
    EXPECT_EQ(events.CountNamed("clear_boss"), 0);
    EXPECT_EQ(play.ui->Boss(), 0);
    EXPECT_EQ(GameData::Coin(), coins);
    EXPECT_EQ(play.ui->Score(), score);
    EXPECT_EQ(play.Count("Treasure"), 0u);
    EXPECT_FALSE(play.foam->ActiveSelf());
    // The wreck reset the boss mode, so the continue brings back the normal music and not the
    // boss's.
    EXPECT_TRUE(play.sound->IsPlaying(GameScreenSound::Bgm));
}
