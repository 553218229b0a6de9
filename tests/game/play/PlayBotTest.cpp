#include "game/play/PlayBot.h"

#include <gtest/gtest.h>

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
