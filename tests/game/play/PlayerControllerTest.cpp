/*
 * Builds a play screen for each test, moves its world on in frames of 1/60 s, and reads back the
 * ship's status, position, shots, sounds and effects. GameData is static state shared with the
 * game and is reset when the screen is built, so a test's own hit points or items have to be set
 * after that. StartSailing runs out the stage message, and Ram brings an object of a given tag
 * into contact with the ship. A continue is entered by setting the status through the test access
 * and stepping one frame, in which the ship is restored but does not move.
 */
#include "game/play/PlayerController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/app/Trace.h"
#include "engine/storage/PreferenceStore.h"
#include "game/core/GameConst.h"
#include "game/core/SaveData.h"
#include "tests/game/play/PlayScreen.h"
#include "tests/support/LogCapture.h"

using engine::SceneObject;
using engine::TriggerVolume;
using tovira::GameConst;
using tovira::GameData;
using tovira::GameScreenSound;
using tovira::PlayerController;
using tovira::PlayerControllerTestAccess;
using tovira::testing::PlayScreen;
using Status = PlayerController::Status;

namespace {

// The length of one world step in seconds. A distance covered in one step is a speed times this,
// and an event that can only fall on a frame may be this much late.
constexpr double Frame = 1.0 / 60.0;

// Counts how often a sound was started. Searching backwards from position 0 can match only at the
// very beginning, so this is a prefix test, and requests that begin with another word are left
// out.
int Plays(const PlayScreen& play, GameScreenSound n) {
    int count = 0;
    for (const std::string& r : play.Requests(n))
        if (r.rfind("play", 0) == 0) ++count;
    return count;
}

}  // namespace

// ---- start, advance and firing

TEST(PlayerControllerStart, NeitherMovesNorFiresDuringTheFirstStageMessageThenFiresOnTheFirstMovingFrame) {
    PlayScreen play;
    play.world.Step();
    EXPECT_EQ(play.player->GetStatus(), Status::Start);
    EXPECT_EQ(play.stageText->text, "STAGE1");
    EXPECT_TRUE(play.stageText->Owner().ActiveSelf());
    EXPECT_EQ(play.worldManager->StageId(), 1);
    EXPECT_EQ(GameData::PlayerHp(), 3);
    EXPECT_FALSE(play.ending->continueDialog->Owner().ActiveSelf());
    EXPECT_FALSE(play.pause->pauseDialog->Owner().ActiveSelf());

    // Stays just short of the end of the stage message, so the exact zero below shows that waiting
    // moves the ship by nothing at all.
    play.world.RunSeconds(2.9);
    EXPECT_EQ(play.player->GetStatus(), Status::Start);
    EXPECT_FALSE(play.player->IsMove());
    EXPECT_EQ(play.AdvanceZ(), 0.0f);
    EXPECT_TRUE(play.shots.empty());
    EXPECT_FALSE(play.Played(GameScreenSound::Bgm));

    // The status changes here but no frame has sailed yet: the music is on while the first bomb is
    // still to come. The wait counter is far below zero, so the next step fires at once.
    play.StartSailing();
    EXPECT_TRUE(play.Played(GameScreenSound::Bgm));
    EXPECT_TRUE(play.shots.empty());
    EXPECT_LT(play.player->NextFireWaitCounter(), -2.0f);  // it kept running down while waiting

    play.world.Step();
    EXPECT_TRUE(play.player->IsMove());
    ASSERT_EQ(play.shots.size(), 1u);
    EXPECT_FALSE(play.shots[0].isSuper);
    // The very first frame already runs at full speed. A slow build-up from zero happens only
    // after a continue without a boss.
    EXPECT_NEAR(play.AdvanceZ(), GameData::PlayerMaxSpeed * Frame, 1e-5);
    EXPECT_FLOAT_EQ(play.player->NextFireWaitCounter(), 0.5f);
}

TEST(PlayerControllerStart, BombsLeaveFromTheStartPointUnderTheControllersParentAndVanishAtPlayerOutside) {
    PlayScreen play;
    play.StartSailing();
    play.world.Step();
    std::vector<SceneObject*> bombs = play.scene.FindAllWithTag("PlayerBomb");
    ASSERT_EQ(bombs.size(), 1u);
    SceneObject& bomb = *bombs[0];
    EXPECT_EQ(bomb.Name(), "PlayerBomb");
    EXPECT_EQ(bomb.GetTransform().Parent(), &play.root->GetTransform());
    const glm::vec3 start = play.player->bombStartPos->GetTransform().Position();
    EXPECT_NEAR(glm::distance(bomb.GetTransform().Position(), start), 0.0f, 1e-5f);

    // The plain reference above is no use once the bomb is destroyed. The Ref turns false at that
    // point, which is what the later check relies on.
    engine::Ref<SceneObject> first(bomb);
    play.world.RunSeconds(0.25);
    ASSERT_TRUE(first);
    EXPECT_GT(first->GetTransform().Position().z, play.ShipPosition().z + 3.0f);  // it outruns the ship
    play.world.RunSeconds(1.5);
    EXPECT_FALSE(first);
    // Ordinary bombs leave every half second, at about 0, 0.5, 1.0 and 1.5 s, so four have left by
    // now. Two at most on screen shows that the early ones were removed.
    EXPECT_LE(play.Count("PlayerBomb"), 2u);
}

TEST(PlayerControllerFire, ThreeSuperBombsAQuarterSecondApartThenOrdinaryBombsResume) {
    PlayScreen play;
    play.world.Step();
    // Added before the ship sails, so that the first shot is already a super bomb.
    play.ui->AddSuperBombCount(3);
    play.StartSailing();
    // Long enough for exactly the shots compared below: they leave at about 0, 0.25, 0.5, 0.75 and
    // 1.25 s, and the next would come at 1.75 s.
    play.world.RunSeconds(1.5);

    ASSERT_GE(play.shots.size(), 5u);
    const std::vector<bool> kinds{play.shots[0].isSuper, play.shots[1].isSuper, play.shots[2].isSuper,
                                  play.shots[3].isSuper, play.shots[4].isSuper};
    EXPECT_EQ(kinds, (std::vector<bool>{true, true, true, false, false}));
    // The wait depends on the bomb just fired, not on the one that follows. The third super bomb
    // is therefore still followed by 0.25 s, although an ordinary bomb comes next.
    const std::vector<double> gaps{0.25, 0.25, 0.25, 0.5};
    for (std::size_t i = 0; i < gaps.size(); ++i)
        EXPECT_NEAR(play.shots[i + 1].time - play.shots[i].time, gaps[i], Frame + 1e-6) << "gap " << i;
    EXPECT_EQ(Plays(play, GameScreenSound::SuperCannon), 3);
    EXPECT_EQ(play.ui->SuperBombLastCount(), 0);
    EXPECT_FALSE(play.superBombCount->Owner().ActiveSelf());
}

// ---- lane changes

namespace {

// One flick scenario: the script is played one character at a time, and lane is where the ship
// must end, from -1 on the left through 0 to 1 on the right.
struct FlickCase {
    const char* name;
    const char* script;  // L / R: a flick and one frame; '-': half a second
    int lane;
};

// A lane change takes 0.3 s, so the half second of a '-' completes it while a single frame does
// not. In "LR-" the right flick arrives one frame into the change and is dropped, ending in -1; in
// "L-R-" it arrives after the change and brings the ship back to 0.
const std::vector<FlickCase> kFlicks = {
    {"FromTheCentreLeft", "L-", -1},
    {"FromTheCentreRight", "R-", 1},
    {"ALeftFlickInTheLeftLaneIsIgnored", "L-L-", -1},
    {"ARightFlickInTheRightLaneIsIgnored", "R-R-", 1},
    {"ASecondFlickDuringALaneChangeIsIgnored", "LR-", -1},
    {"ASecondFlickTheOtherWayDuringAChangeIsIgnored", "RL-", 1},
    {"BackToTheCentre", "L-R-", 0},
    {"AcrossTheWholeCourse", "R-L-L-", -1},
};

class PlayerControllerFlick : public ::testing::TestWithParam<FlickCase> {};

}  // namespace

TEST_P(PlayerControllerFlick, EndsInLane) {
    PlayScreen play;
    play.StartSailing();
    // Every flick is followed by one frame, so two letters in a row place the second flick inside
    // the change begun by the first.
    for (const char* c = GetParam().script; *c; ++c) {
        if (*c == 'L') play.player->OnFlickLeft();
        if (*c == 'R') play.player->OnFlickRight();
        if (*c == '-')
            play.world.RunSeconds(0.5);
        else
            play.world.Step();
    }
    EXPECT_EQ(play.player->playerXpos, GetParam().lane);
    // The lane number alone could change before the ship arrives, so the real sideways position is
    // compared too: lane -1 means one pitch to the left.
    EXPECT_FLOAT_EQ(play.LrX(), GetParam().lane * GameConst::RouteXPitch);
    EXPECT_EQ(play.player->GetStatus(), Status::Running);
}

// The name field becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Lanes, PlayerControllerFlick, ::testing::ValuesIn(kFlicks),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(PlayerControllerLane, AChangeTakesThreeTenthsOfASecondAndFlicksBeforeSailingAreIgnored) {
    PlayScreen play;
    play.world.Step();
    // A flick during the stage message is dropped, not kept for later: the ship is still in lane 0
    // once it sails.
    play.player->OnFlickLeft();
    play.StartSailing();
    EXPECT_EQ(play.player->playerXpos, 0);

    play.player->OnFlickLeft();
    EXPECT_EQ(play.player->GetStatus(), Status::Left);
    play.world.RunSeconds(0.25);
    EXPECT_EQ(play.player->GetStatus(), Status::Left);
    EXPECT_TRUE(play.player->IsMove());
    // The ship slides sideways at 4 units per second, so 0.25 s brings it to -1.0. The remaining
    // 0.2 to the lane at -1.2 takes another 0.05 s.
    EXPECT_NEAR(play.LrX(), -4.0f * 0.25f, 1e-4f);
    // The additional frame absorbs rounding in the summed frame times. It cannot carry the ship
    // too far, since the position stops at the lane.
    play.world.RunSeconds(0.05 + Frame);
    EXPECT_EQ(play.player->GetStatus(), Status::Running);
    EXPECT_FLOAT_EQ(play.LrX(), -1.2f);
}

// ---- speed

TEST(PlayerControllerSpeed, InABossBattleTheSpeedDriftsDownToTheFloorAndStaysThere) {
    GameData::BossBattlePlayerMaxSpeed = 1.5f;  // read every frame; the fixture resets GameData first
    PlayScreen play;
    GameData::BossBattlePlayerMaxSpeed = 1.5f;
    play.StartSailing();
    play.player->BossBattleStart(40.0f);
    EXPECT_EQ(play.player->GetBossMode(), PlayerController::BossMode::Battle);
    EXPECT_FLOAT_EQ(play.player->BossPos(), 40.0f);
    // The speed falls by 0.5 per second from 2, so half a second leaves 1.75.
    play.world.RunSeconds(0.5);
    EXPECT_NEAR(play.player->PlayerSpeed(), 1.75f, 1e-3f);
    // Without a floor these two seconds would take the speed down to 0.75. It stops at 1.5
    // instead.
    play.world.RunSeconds(2.0);
    EXPECT_FLOAT_EQ(play.player->PlayerSpeed(), 1.5f);
}

TEST(PlayerControllerSpeed, AfterAContinueInABossBattleTheFirstMovingFrameJumpsToTheFloor) {
    PlayScreen play;
    play.StartSailing();
    play.player->BossBattleStart(40.0f);
    // One hit point left makes the single rock below a wreck.
    GameData::SetPlayerHp(1);
    play.Ram("Rock");
    ASSERT_EQ(play.player->GetStatus(), Status::Crash);
    EXPECT_EQ(play.player->PlayerSpeed(), 0.0f);

    PlayerControllerTestAccess::SetStatus(*play.player, Status::Continue);
    play.world.Step();  // the restore; the ship does not move in it
    EXPECT_EQ(play.player->PlayerSpeed(), 0.0f);
    // The floor works from below as well: the speed goes from 0 straight to the boss battle's
    // value in one frame, with no build-up.
    play.world.Step();
    EXPECT_FLOAT_EQ(play.player->PlayerSpeed(), GameData::BossBattlePlayerMaxSpeed);
}

TEST(PlayerControllerSpeed, WithoutABossTheShipBuildsUpSpeedAgainAfterAContinue) {
    PlayScreen play;
    play.StartSailing();
    GameData::SetPlayerHp(1);
    play.Ram("Rock");
    PlayerControllerTestAccess::SetStatus(*play.player, Status::Continue);
    play.world.Step();
    // The speed grows by 0.5 per second from 0, giving 1.0 after two seconds. The tolerance covers
    // a couple of frames, each worth about 0.008.
    play.world.RunSeconds(2.0);
    EXPECT_NEAR(play.player->PlayerSpeed(), 1.0f, 0.02f);
    // Another 2.5 s would add up to 2.25, so this also checks that the growth stops at the
    // maximum.
    play.world.RunSeconds(2.5);
    EXPECT_FLOAT_EQ(play.player->PlayerSpeed(), GameData::PlayerMaxSpeed);
}

TEST(PlayerControllerSpeed, OnceTheBossIsSunkTheShipStopsAdvancingAndFiringButStillChangesLanes) {
    PlayScreen play;
    play.StartSailing();
    play.world.RunSeconds(1.0);
    // Position and shot count are kept from before the boss is sunk. They are compared exactly
    // afterwards, as even one more frame of sailing or one more bomb would be wrong.
    const float z = play.AdvanceZ();
    const std::size_t shots = play.shots.size();
    play.player->SetBossClear({0, 0, 30});
    play.world.Step();
    EXPECT_EQ(play.AdvanceZ(), z);
    play.world.RunSeconds(1.0);
    EXPECT_EQ(play.AdvanceZ(), z);
    EXPECT_EQ(play.shots.size(), shots);
    EXPECT_NEAR(play.player->PlayerSpeed(), 1.5f, 0.02f);  // only the speed runs down
    play.player->OnFlickRight();
    play.world.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(play.LrX(), 1.2f);
}

// ---- contacts

namespace {

// What one contact does to a ship with five hit points. A wreck also turns the fate of the other
// object round: it stays in the scene, while after a survived contact it is gone.
struct ContactCase {
    const char* tag;
    int hpAfter;  // from 5
    int score;
    bool wrecks;
};

// Enemy4 takes all five hit points at once and scores nothing; the other tags cost one each.
// Shells cost a hit point but give no points.
const std::vector<ContactCase> kContacts = {
    {"Rock", 4, 1, false},  {"Enemy1", 4, 5, false},    {"Enemy2", 4, 10, false},  {"Enemy3", 4, 15, false},
    {"Enemy4", 0, 0, true}, {"EnemyBomb", 4, 0, false}, {"BossBomb", 4, 0, false},
};

class PlayerControllerContact : public ::testing::TestWithParam<ContactCase> {};

}  // namespace

TEST_P(PlayerControllerContact, CostsHitPointsAndScores) {
    const ContactCase& c = GetParam();
    PlayScreen play;
    // Five hit points keep the ordinary contacts well away from a wreck, so a wreck here can come
    // only from the damage of the tag itself.
    GameData::SetPlayerHeartCount(5);
    play.StartSailing();
    engine::Ref<SceneObject> other(play.Ram(c.tag));
    play.world.Step();
    EXPECT_EQ(GameData::PlayerHp(), c.hpAfter);
    EXPECT_EQ(play.ui->Score(), c.score);
    EXPECT_EQ(play.player->GetStatus() == Status::Crash, c.wrecks);
    EXPECT_EQ(static_cast<bool>(other), c.wrecks);  // a survived contact is destroyed
    // The counter and the hit sound belong to a survived contact. What a wreck shows and plays is
    // checked in the wreck tests further down.
    if (!c.wrecks) {
        EXPECT_EQ(play.hpCounter->score, c.hpAfter);
        EXPECT_TRUE(play.Played(GameScreenSound::EnemyBomb));
    }
}

INSTANTIATE_TEST_SUITE_P(Tags, PlayerControllerContact, ::testing::ValuesIn(kContacts),
                         [](const auto& instance) { return std::string(instance.param.tag); });

namespace {

struct RockCase {
    const char* name;
    int hp;
    bool wrecks;
    int hpAfter;
    int score;
};

class PlayerControllerRock : public ::testing::TestWithParam<RockCase> {};

}  // namespace

// Rams the same rock with different hit points, to pin down the point at which a hit turns into a
// wreck.
TEST_P(PlayerControllerRock, Rammed) {
    const RockCase& c = GetParam();
    PlayScreen play;
    GameData::SetPlayerHeartCount(c.hp);
    play.StartSailing();
    engine::Ref<SceneObject> rock(play.Ram("Rock"));
    play.world.Step();
    EXPECT_EQ(GameData::PlayerHp(), c.hpAfter);
    EXPECT_EQ(play.ui->Score(), c.score);
    EXPECT_EQ(play.player->GetStatus(), c.wrecks ? Status::Crash : Status::Running);
    EXPECT_EQ(static_cast<bool>(rock), c.wrecks);
    // The wreck effect stands where the rock was; the hit effect at the ship.
    EXPECT_EQ(play.Count("Effect"), c.wrecks ? 0u : 2u);
}

// The two cases lie on either side of the limit. From 1 the rock leaves 0, which is a wreck
// without points; from 2 it leaves 1, and the ship sails on with one point scored.
INSTANTIATE_TEST_SUITE_P(HitPoints, PlayerControllerRock,
                         ::testing::Values(RockCase{"AtOneItWrecksTheShipAndScoresNothing", 1, true, 0, 0},
                                           RockCase{"AtTwoItCostsOneIsDestroyedAndScoresOne", 2, false, 1,
                                                    1}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(PlayerControllerBlink, ContactsDuringTheBlinkingCostNothingButStillDestroyWhatTheyTouch) {
    PlayScreen play;
    play.StartSailing();
    PlayerControllerTestAccess::SetStatus(*play.player, Status::Continue);
    play.world.Step();
    // The sign tells the two kinds of protection apart. Blinking after a continue counts up from
    // -3 to 0, while the barrier counts down from a positive time; at 0 contacts cost hit points
    // again.
    ASSERT_FLOAT_EQ(play.player->InvincibleTime(), -3.0f);
    ASSERT_EQ(play.player->GetStatus(), Status::Running);

    engine::Ref<SceneObject> rock(play.Ram("Rock"));
    engine::Ref<SceneObject> shell(play.Ram("EnemyBomb"));
    engine::Ref<SceneObject> enemy(play.Ram("Enemy2"));
    engine::Ref<SceneObject> coin(play.Ram("Item1"));
    play.world.Step();
    EXPECT_EQ(GameData::PlayerHp(), 3);
    EXPECT_FALSE(rock);
    EXPECT_FALSE(shell);
    EXPECT_FALSE(enemy);
    EXPECT_FALSE(coin);
    // Points are given although no damage is taken: 1 for the rock and 10 for Enemy2, whose score
    // has index 1 because the array starts with Enemy1. The shell and the coin add nothing.
    EXPECT_EQ(play.ui->Score(), GameConst::RockScore + GameConst::EnemyScore[1]);

    // The boss costs its damage at any time.
    play.Ram("Enemy4");
    EXPECT_EQ(play.player->GetStatus(), Status::Crash);
    EXPECT_EQ(GameData::PlayerHp(), 0);
    // Tells a wreck by the boss from any other. A continue after it goes on to the next stage.
    EXPECT_TRUE(play.player->IsBossCrash());
}

TEST(PlayerControllerBlink, TheEffectBlinksEveryEightyMillisecondsAndShowsWhenTheBlinkingEnds) {
    PlayScreen play;
    play.StartSailing();
    PlayerControllerTestAccess::SetStatus(*play.player, Status::Continue);
    play.world.Step();
    int toggles = 0;
    bool shown = play.invincibleEffect->ActiveSelf();
    // Sixty frames are one second. 80 ms are 4.8 frames, and a toggle can only fall on a whole
    // frame, so it comes every fifth: 60 / 5 = 12.
    for (int i = 0; i < 60; ++i) {
        play.world.Step();
        if (play.invincibleEffect->ActiveSelf() != shown) ++toggles;
        shown = play.invincibleEffect->ActiveSelf();
    }
    EXPECT_NEAR(toggles, 12, 1);  // one toggle every 5 frames of 1/60 s
    // Together with the second above this passes the three seconds of blinking. The time must stop
    // at exactly 0, and the effect must be shown whichever half of a blink it ended in.
    play.world.RunSeconds(2.1);
    EXPECT_EQ(play.player->InvincibleTime(), 0.0f);
    EXPECT_TRUE(play.invincibleEffect->ActiveSelf());
    // With the blinking over, the same contact costs a hit point again, from 3 to 2.
    play.Ram("Rock");
    EXPECT_EQ(GameData::PlayerHp(), 2);
}

TEST(PlayerControllerBlink, BlinkingThatEndsExactlyOnZeroStillLeavesTheEffectShown) {
    PlayScreen play;
    play.StartSailing();
    PlayerControllerTestAccess::SetStatus(*play.player, Status::Continue);
    play.world.Step();
    // Steps of a whole second make the sum exact. With ordinary frames the time would usually pass
    // zero rather than meet it, and the case of landing on it would go untested.
    play.world.Step(3, 1.0);  // −3 + 1 + 1 + 1 lands on 0 exactly
    EXPECT_EQ(play.player->InvincibleTime(), 0.0f);
    EXPECT_TRUE(play.invincibleEffect->ActiveSelf());
}

TEST(PlayerControllerBarrier, TheBarrierShowsBlocksDamageAndRunsOutAfterItsTime) {
    PlayScreen play;
    play.StartSailing();
    // Two lane widths to the side of the ship, so no contact takes place and the call below is the
    // sole cause of what follows.
    SceneObject& item = play.Place("Item4", play.ShipPosition() + glm::vec3(2.4f, 0, 0));
    engine::Ref<SceneObject> ref(item);
    // Touching an Item4 does nothing by itself, as the last pick-up test shows, so the barrier is
    // started by a direct call.
    PlayerControllerTestAccess::GetItem5(*play.player, item);
    EXPECT_FLOAT_EQ(play.player->InvincibleTime(), GameData::BarrierTime);
    EXPECT_EQ(play.player->HitObject(), nullptr);
    play.world.Step();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(play.Played(GameScreenSound::Item4));
    EXPECT_TRUE(play.ship->barrierEffect->ActiveSelf());
    play.Ram("Rock");
    EXPECT_EQ(GameData::PlayerHp(), 3);
    // Outlasts the barrier, whose time must end at exactly 0 and take its effect with it.
    play.world.RunSeconds(10.0);
    EXPECT_EQ(play.player->InvincibleTime(), 0.0f);
    EXPECT_FALSE(play.ship->barrierEffect->ActiveSelf());
}

// ---- pick-ups

namespace {

struct HeartCase {
    int hp;
    int after;
};

class PlayerControllerHeart : public ::testing::TestWithParam<HeartCase> {};

}  // namespace

// The heart is consumed and its effect and sound are given even when the count is already full and
// cannot rise.
TEST_P(PlayerControllerHeart, AddsOneUpToNinetyNine) {
    PlayScreen play;
    GameData::SetPlayerHeartCount(GetParam().hp);
    play.StartSailing();
    engine::Ref<SceneObject> heart(play.Ram("Item2"));
    play.world.Step();
    EXPECT_EQ(GameData::PlayerHp(), GetParam().after);
    EXPECT_EQ(play.hpCounter->score, GetParam().after);
    EXPECT_FALSE(heart);
    EXPECT_EQ(play.player->HitObject(), nullptr);
    EXPECT_TRUE(play.ship->getHpEffect->ActiveSelf());
    EXPECT_TRUE(play.Played(GameScreenSound::GetItem));
}

// One case just below the limit and one on it: 98 becomes 99, and 99 stays.
INSTANTIATE_TEST_SUITE_P(HitPoints, PlayerControllerHeart,
                         ::testing::Values(HeartCase{98, 99}, HeartCase{99, 99}),
                         [](const auto& instance) { return "From" + std::to_string(instance.param.hp); });

TEST(PlayerControllerPickUp, ASuperBombPackGivesFortySuperBombs) {
    PlayScreen play;
    play.StartSailing();
    // The ship has not fired since it began to sail, so its first shot is due at once and already
    // comes out of this pack.
    play.Ram("Item3");
    EXPECT_EQ(play.ui->SuperBombLastCount(), GameConst::SuperBombCount - 1);  // the first already fired
    EXPECT_TRUE(play.Played(GameScreenSound::GetItem));
    EXPECT_EQ(play.Count("Item3"), 0u);
}

TEST(PlayerControllerPickUp, ACoinPlaysItsSoundShowsTheEffectAndSendsAFlyingCoin) {
    PlayScreen play;
    play.StartSailing();
    play.Ram("Item1");
    EXPECT_TRUE(play.Played(GameScreenSound::Item1));
    EXPECT_EQ(play.Count("ItemEffect"), 1u);
    EXPECT_EQ(play.Count("Item1"), 0u);
    EXPECT_EQ(GameData::Coin(), 0);  // still in flight
    // The coin is counted when it lands, not when it is touched. This wait is long enough for its
    // flight.
    play.world.RunSeconds(0.6);
    EXPECT_EQ(GameData::Coin(), 1);
}

TEST(PlayerControllerPickUp, UntaggedAndUnknownContactsAreRememberedButLeftAlone) {
    PlayScreen play;
    play.StartSailing();
    engine::Ref<SceneObject> item4(play.Ram("Item4"));
    EXPECT_TRUE(item4);
    // A contact the controller does not act on stays in HitObject, whereas a heart that was taken
    // leaves it null.
    EXPECT_EQ(play.player->HitObject(), item4.Get());
    EXPECT_EQ(GameData::PlayerHp(), 3);
}

// ---- the wreck

namespace {
// Counts the store's checkpoints; keeps its values in memory.
class CheckpointCounter final : public engine::PreferenceStore {
public:
    // The count belongs to the test, because the store itself is handed over to Preferences. The
    // int must outlive the store, which keeps a reference to it.
    explicit CheckpointCounter(int& checkpoints) : checkpoints_(checkpoints) {}
    std::optional<int> FindInt(const std::string& key) const override { return memory_.FindInt(key); }
    std::optional<std::string> FindString(const std::string& key) const override {
        return memory_.FindString(key);
    }
    void SetInt(const std::string& key, int value) override { memory_.SetInt(key, value); }
    void SetString(const std::string& key, const std::string& value) override {
        memory_.SetString(key, value);
    }
    bool HasKey(const std::string& key) const override { return memory_.HasKey(key); }
    void DeleteKey(const std::string& key) override { memory_.DeleteKey(key); }
    void DeleteAll() override { memory_.DeleteAll(); }
    // Reports itself as persistent although the values stay in memory, so that it passes for a
    // store on disk.
    bool IsPersistent() const override { return true; }
    void Checkpoint() override { ++checkpoints_; }

private:
    int& checkpoints_;
    engine::MemoryPreferenceStore memory_;
};
}  // namespace

TEST(PlayerControllerWreck, TheEndOfAPlayWritesTheSaveThroughToItsMainFile) {
    PlayScreen play;
    int checkpoints = 0;
    engine::Preferences::Use(std::make_unique<CheckpointCounter>(checkpoints));
    GameData::SetPlayerHeartCount(1);
    play.StartSailing();
    play.Ram("Rock");
    // The crash lasts one second. Nothing may be written through at 0.9 s; the next 0.15 s pass
    // the end of the crash, where the single checkpoint belongs.
    play.world.RunSeconds(0.9);
    EXPECT_EQ(checkpoints, 0);
    play.world.RunSeconds(0.15);
    ASSERT_EQ(play.player->GetStatus(), Status::Wait);
    EXPECT_EQ(checkpoints, 1);
    // Takes the counting store out of use before the local count it refers to goes away.
    engine::Preferences::UseMemory();
}

TEST(PlayerControllerWreck, AllBombsVanishAndTheWreckingObjectStaysWithItsVolumeDisabled) {
    PlayScreen play;
    GameData::SetPlayerHeartCount(1);
    play.StartSailing();
    // Gives the ship time to have bombs in flight, since the test is about their removal.
    play.world.RunSeconds(0.6);
    ASSERT_GE(play.Count("PlayerBomb"), 1u);
    // Both shells lie ahead in the side lanes, where the ship in the centre does not touch them.
    // Their disappearance is then the work of the wreck and not of a contact.
    play.Place("EnemyBomb", play.ShipPosition() + glm::vec3(1.2f, 0, 6));
    play.Place("BossBomb", play.ShipPosition() + glm::vec3(-1.2f, 0, 8));
    int waits = 0;
    play.player->onWreckWait.AddListener([&waits] { ++waits; });

    engine::Ref<SceneObject> rock(play.Ram("Rock"));
    EXPECT_EQ(play.Count("PlayerBomb"), 0u);
    EXPECT_EQ(play.Count("EnemyBomb"), 0u);
    EXPECT_EQ(play.Count("BossBomb"), 0u);
    play.world.Step();
    ASSERT_TRUE(rock);
    // The rock must stay, but with its volume off it cannot strike the wrecked ship again.
    // HitObject keeps hold of it, and a continue removes it.
    EXPECT_FALSE(rock->GetComponent<TriggerVolume>()->Enabled());
    EXPECT_EQ(play.player->HitObject(), rock.Get());

    EXPECT_EQ(play.player->GetStatus(), Status::Crash);
    EXPECT_TRUE(play.Played(GameScreenSound::Crash));
    EXPECT_FALSE(play.ship->hp->ActiveSelf());
    EXPECT_TRUE(play.ship->crashEffect->ActiveSelf());
    EXPECT_TRUE(play.ship->smokeEffect->ActiveSelf());
    EXPECT_FALSE(play.ship->selectShip.wake->ActiveSelf());
    EXPECT_FLOAT_EQ(play.lr->GetTransform().LocalPosition().y, -0.13f);
    const glm::quat tilt = glm::angleAxis(glm::radians(-30.0f), glm::vec3(1, 0, 0));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. A value above 0.9999 means the two differ by less than about two degrees.
    EXPECT_GT(std::abs(glm::dot(play.lr->GetTransform().LocalRotation(), tilt)), 0.9999f);

    const float z = play.AdvanceZ();
    play.world.RunSeconds(0.9);
    EXPECT_EQ(play.player->GetStatus(), Status::Crash);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(play.AdvanceZ(), z);
    // Shots were recorded before the wreck, yet no bomb is on screen, so the wrecked ship has not
    // fired again.
    EXPECT_TRUE(play.shots.size() > 0 && play.Count("PlayerBomb") == 0u);
    play.world.RunSeconds(0.15);
    EXPECT_EQ(play.player->GetStatus(), Status::Wait);
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(play.ship->crashEffect->ActiveSelf());
    EXPECT_TRUE(play.ship->smokeEffect->ActiveSelf());
    EXPECT_FALSE(play.sound->IsPlaying(GameScreenSound::Bgm));
    // The wait goes on until a continue or the end of the play, but its event must not be raised a
    // second time.
    play.world.RunSeconds(1.0);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(GameData::PlayerHp(), 0);  // the disabled rock touched nothing more
}

TEST(PlayerControllerWreck, AWreckDuringALaneChangeIsRestoredInTheTargetLane) {
    PlayScreen play;
    GameData::SetPlayerHeartCount(1);
    play.StartSailing();
    play.player->OnFlickLeft();
    // Five frames at 4 units per second cover about a third of a unit, so the rock strikes while
    // the ship is still between the lanes.
    play.world.Step(5);
    engine::Ref<SceneObject> rock(play.Ram("Rock"));
    ASSERT_EQ(play.player->GetStatus(), Status::Crash);
    EXPECT_GT(play.LrX(), -1.2f);
    play.world.RunSeconds(1.1);

    GameData::HeartItemCount = 2;  // bought extra hit points come back with every continue
    PlayerControllerTestAccess::SetStatus(*play.player, Status::Continue);
    play.world.Step();
    EXPECT_EQ(play.player->GetStatus(), Status::Running);
    // The restore places the ship in the lane it was heading for, not where it was struck and not
    // back in the centre.
    EXPECT_FLOAT_EQ(play.LrX(), -1.2f);
    EXPECT_EQ(play.lr->GetTransform().LocalPosition().y, 0.0f);
    // In this constructor w comes first, so this is the rotation that turns nothing: the tilt of
    // the wreck is gone.
    EXPECT_GT(std::abs(glm::dot(play.lr->GetTransform().LocalRotation(), glm::quat(1, 0, 0, 0))), 0.9999f);
    // The wreck left 0 hit points, so these come from the restore.
    EXPECT_EQ(GameData::PlayerHp(), 3);
    EXPECT_EQ(play.hpCounter->score, 3);
    EXPECT_TRUE(play.ship->hp->ActiveSelf());
    EXPECT_FALSE(play.ship->smokeEffect->ActiveSelf());
    EXPECT_FALSE(rock);
    EXPECT_NEAR(play.player->NextFireWaitCounter(), 0.5 - Frame,
                1e-6);  // the update counts it down after the restore
    EXPECT_TRUE(play.sound->IsPlaying(GameScreenSound::Bgm));
}

// ---- the status machine

// The controller logs any change of status its table does not list; a whole life of a ship
// (sailing, both lane changes, a wreck, the wait, a continue, sailing again) needs no other.
TEST(PlayerControllerStatus, AShipsWholeLifeKeepsToTheTableOfChanges) {
    // Made before the screen, so that messages logged while the screen is being built are caught
    // as well.
    tovira::testing::LogCapture errors;
    PlayScreen play;
    GameData::SetPlayerHeartCount(1);
    play.StartSailing();
    play.player->OnFlickLeft();
    play.world.RunSeconds(0.5);
    play.player->OnFlickRight();
    play.world.RunSeconds(0.5);
    ASSERT_EQ(play.player->GetStatus(), Status::Running);
    play.Ram("Rock");
    ASSERT_EQ(play.player->GetStatus(), Status::Crash);
    play.world.RunSeconds(PlayerController::CrashWait + 0.1);
    ASSERT_EQ(play.player->GetStatus(), Status::Wait);
    PlayerControllerTestAccess::SetStatus(*play.player, Status::Continue);  // the continue dialog's part
    play.world.Step();
    EXPECT_EQ(play.player->GetStatus(), Status::Running);
    // Other errors are let through; only the text of the status message counts. It has to match
    // the controller's wording, as a search that finds nothing passes.
    for (const std::string& m : errors.messages)
        EXPECT_EQ(m.find("change of status"), std::string::npos) << m;
}

// ---- trace

TEST(PlayerControllerTrace, WritesTheStageHitPointsScoreAndWreck) {
    const std::string path = ::testing::TempDir() + "player_trace.jsonl";
    // Opened before the screen is built, so that the start of the stage is in the trace.
    ASSERT_TRUE(engine::Trace::Open(path));
    {
        PlayScreen play;
        GameData::SetPlayerHeartCount(2);
        play.StartSailing();
        play.Ram("Rock");
        play.world.Step();
        // A survived hit gives no blinking, so this second rock takes the last hit point and
        // wrecks the ship.
        play.Ram("Rock");
    }
    // The screen has already gone out of scope, so nothing more is written, and closing completes
    // the file before it is read.
    engine::Trace::Close();

    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    // The trace holds one JSON object per line. A line that cannot be parsed throws, which fails
    // the test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // Removed before the checks, so a failed assertion does not leave the file behind.
    std::remove(path.c_str());
    auto events = [&](const std::string& name) {
        std::vector<nlohmann::json> out;
        for (const auto& l : lines)
            if (l["event"] == name) out.push_back(l);
        return out;
    };
    ASSERT_EQ(events("stage").size(), 1u);
    EXPECT_EQ(events("stage")[0]["stage"], 1);
    const auto analytics = events("analytics");
    ASSERT_FALSE(analytics.empty());
    // The cloud services are not up in this scene: the attribution service alone hears it.
    EXPECT_EQ(analytics[0]["name"], "af_stage_start");
    // The stage number is text among the analytics parameters but a number in the stage event
    // above.
    EXPECT_EQ(analytics[0]["params"]["stage_id"], "1");
    std::vector<int> hp;
    for (const auto& l : events("hp")) hp.push_back(l["hp"]);
    // The 2 is the count set by the test, and each rock then takes one.
    EXPECT_EQ(hp, (std::vector<int>{2, 1, 0}));
    // Two rocks but one score: the one that wrecks the ship gives no points.
    ASSERT_EQ(events("score").size(), 1u);
    EXPECT_EQ(events("score")[0]["score"], 1);
    ASSERT_EQ(events("wreck").size(), 1u);
    EXPECT_EQ(events("wreck")[0]["by"], "Rock");
}
