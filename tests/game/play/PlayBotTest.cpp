#include "game/play/PlayBot.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/physics/PhysicsBody.h"

#include "game/core/GameData.h"
#include "tests/game/play/PlayScreen.h"

using tovira::GameData;
using tovira::PlayBot;
using tovira::PlayerController;
using tovira::testing::PlayScreen;

namespace {

// A sailing play with the bot at the helm; objects are placed relative to the ship.
struct BotAtTheHelm : ::testing::Test {
    PlayScreen play;
    PlayBot* bot = nullptr;

    void SetUp() override {
        play.StartSailing();
        bot = &play.root->AddComponent<PlayBot>();
    }
    engine::SceneObject& Ahead(const std::string& tag, int lane, float dz) {
        const glm::vec3 ship = play.ShipPosition();
        return play.Place(tag, {static_cast<float>(lane) * 1.2f, ship.y, ship.z + dz});
    }
    int LaneAfter(double seconds) {
        play.world.RunSeconds(seconds);
        return play.player->playerXpos;
    }
};

}  // namespace

TEST_F(BotAtTheHelm, StaysToBreakARockItHasTimeForAndDodgesOneItHasNot) {
    Ahead("Rock", 0, 12.0f);  // five hits at one bomb per half second: well in time
    EXPECT_EQ(LaneAfter(0.5), 0);
    EXPECT_EQ(bot->Flicks(), 0);

    Ahead("Rock", 0, 2.5f);  // a second rock too close to break
    EXPECT_NE(LaneAfter(0.5), 0);
    EXPECT_EQ(bot->Flicks(), 1);
}

TEST_F(BotAtTheHelm, SteersTowardsCoinsInAFreeLane) {
    for (float dz : {4.0f, 5.0f, 6.0f}) Ahead("Item1", 1, dz);
    EXPECT_EQ(LaneAfter(0.6), 1);
}

TEST_F(BotAtTheHelm, ARockBehindABarrelCannotBeBrokenSoTheBotMoves) {
    Ahead("Item4", 0, 4.0f);  // swallows the bombs
    Ahead("Rock", 0, 12.0f);
    EXPECT_NE(LaneAfter(0.5), 0);
}

TEST_F(BotAtTheHelm, NeverCutsThroughABlockedMiddleLane) {
    play.player->OnFlickLeft();
    play.world.RunSeconds(0.5);
    ASSERT_EQ(play.player->playerXpos, -1);
    Ahead("Rock", -1, 12.0f);  // breakable: no reason to leave
    Ahead("Rock", 0, 2.0f);
    for (float dz : {3.0f, 4.0f, 5.0f}) Ahead("Item1", 1, dz);
    EXPECT_EQ(LaneAfter(0.5), -1);
}

TEST_F(BotAtTheHelm, PressesTheSuperBombButtonAtAWall) {
    GameData::SuperBombItemCount = 1;
    play.superBombButton->SetActive(true);
    for (int lane : {-1, 0, 1}) Ahead("Rock", lane, 2.0f);
    play.world.RunSeconds(0.3);
    EXPECT_EQ(bot->SuperBombPresses(), 1);
    EXPECT_EQ(GameData::SuperBombItemCount, 0);
    EXPECT_GT(play.ui->SuperBombLastCount(), 0);
}

namespace {

using Ball = PlayBot::Ball;

// A cannonball flying at the ship down a lane, `dz` ahead, at `speed`.
engine::SceneObject& Shot(BotAtTheHelm& t, int lane, float dz, float speed = 5.0f) {
    engine::SceneObject& ball = t.Ahead("BossBomb", lane, dz);
    auto& body = ball.AddComponent<engine::PhysicsBody>();
    body.SetUseGravity(false);
    body.SetVelocity({0, 0, -speed});
    return ball;
}

}  // namespace

TEST(BotContact, SailsEachPlanAgainstTheBallsInFlight) {
    struct Case {
        const char* what;
        std::vector<Ball> balls;
        float targetX;
        float delay;
        std::optional<float> meet;  // to within a frame of the look-ahead
    };
    // The ship sails at 2; a ball at 5 closes at 7 units a second.
    const Case cases[] = {
        {"a ball down the lane, staying", {{0, 7, -5}}, 0.0f, 0.0f, (7 - PlayBot::ContactHalfLength) / 7},
        {"the same ball, leaving the lane at once", {{0, 7, -5}}, 1.2f, 0.0f, std::nullopt},
        {"leaving too late", {{0, 7, -5}}, 1.2f, 0.9f, (7 - PlayBot::ContactHalfLength) / 7},
        {"into the path of a ball in the next lane",
         {{1.2f, 3, -5}},
         1.2f,
         0.0f,
         (3 - PlayBot::ContactHalfLength) / 7},
        {"a ball that has passed", {{0, -2, -5}}, 0.0f, 0.0f, std::nullopt},
        {"a ball too far to matter yet", {{0, 40, -5}}, 0.0f, 0.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto meet = PlayBot::FirstBallContact(c.balls, 0.0f, c.targetX, 2.0f, c.delay);
        ASSERT_EQ(meet.has_value(), c.meet.has_value());
        if (meet) {
            EXPECT_NEAR(*meet, *c.meet, 0.06f);
        }
    }
}

TEST_F(BotAtTheHelm, DodgesABallComingDownItsLane) {
    Shot(*this, 0, 9.0f);
    EXPECT_NE(LaneAfter(0.5), 0);
    EXPECT_EQ(play.player->HitObject(), nullptr);
}

TEST_F(BotAtTheHelm, StaysRatherThanTurnIntoABallArrivingThere) {
    Shot(*this, 1, 3.0f);
    for (float dz : {4.0f, 5.0f}) Ahead("Item1", 1, dz);  // coins behind the ball
    Shot(*this, -1, 3.5f);
    play.world.RunSeconds(0.3);
    EXPECT_EQ(bot->Flicks(), 0);
}

TEST_F(BotAtTheHelm, StaysToSinkAShipItCanAndLeavesOneItCannot) {
    Ahead("Enemy1", 0, 13.0f);  // five hits: in time even as it sails closer
    EXPECT_EQ(LaneAfter(0.5), 0);
    Ahead("Enemy3", 0, 4.0f);  // fifteen hits, too close
    EXPECT_NE(LaneAfter(0.5), 0);
}

TEST_F(BotAtTheHelm, NeverTurnsIntoARockAlongside) {
    Ahead("Rock", 0, 2.0f);   // must leave the middle...
    Ahead("Rock", 1, -0.6f);  // ...but not to the right, where a rock is still beside it
    for (float dz : {3.0f, 4.0f}) Ahead("Item1", 1, dz);
    EXPECT_EQ(LaneAfter(0.5), -1);
}

TEST_F(BotAtTheHelm, FightsTheBossWithSuperBombsAndClearLanes) {
    GameData::SuperBombItemCount = 1;
    play.superBombButton->SetActive(true);
    play.player->BossBattleStart(play.ShipPosition().z + 30.0f);
    Ahead("Item4", 0, 6.0f);  // a barrel would swallow every bomb fired at the boss
    play.world.RunSeconds(0.5);
    EXPECT_EQ(bot->SuperBombPresses(), 1);
    EXPECT_NE(play.player->playerXpos, 0);
}
