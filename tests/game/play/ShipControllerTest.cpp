/*
 * Runs the ship on a complete play screen and checks what the player would see: the chosen model,
 * the hit-point display and the effects. Each test builds its own screen and lets one frame pass
 * before using the ship, since the chosen ship is set up by then. Hit points and the selection
 * live in GameData and SaveData, outside the screen, so a test sets the values it depends on.
 */
#include "game/play/ShipController.h"

#include <gtest/gtest.h>

#include "game/core/SaveData.h"
#include "tests/game/play/PlayScreen.h"

using engine::SceneObject;
using tovira::GameData;
using tovira::SaveData;
using tovira::testing::PlayScreen;

TEST(ShipControllerSetup, TheChosenShipIsShownAndOnlyItsVolumeReportsContacts) {
    PlayScreen play;
    // Saved before the first frame, so the setup finds it. The index counts from zero: 4 is the
    // fifth ship.
    SaveData::SetSelectShip(4);
    play.world.Step();
    for (std::size_t i = 0; i < play.models.size(); ++i)
        EXPECT_EQ(play.models[i]->ActiveSelf(), i == 4) << "ship " << i;
    for (std::size_t i = 0; i < play.ship->ship.size(); ++i)
        EXPECT_EQ(static_cast<bool>(play.ship->ship[i].colliderController->Action), i == 4) << "ship " << i;
    EXPECT_EQ(play.ship->selectShip.model.Get(), play.models[4]);
    EXPECT_FALSE(play.ship->barrierEffect->ActiveSelf());
    const glm::vec3 hpAt = play.ship->ship[4].hpPos->GetTransform().Position();
    EXPECT_NEAR(glm::distance(play.ship->hp->GetTransform().Position(), hpAt), 0.0f, 1e-5f);

    play.StartSailing();
    // A real contact shows that the one connected volume works: the rock takes one of three hit
    // points and is destroyed.
    engine::Ref<SceneObject> rock = play.Ram("Rock");
    EXPECT_EQ(GameData::PlayerHp(), 2);
    EXPECT_FALSE(rock);
}

TEST(ShipControllerEffects, AfterACrashTheHitPointsStayHiddenUntilShownAgain) {
    PlayScreen play;
    play.world.Step();
    SceneObject& hp = *play.ship->hp;
    SceneObject& sparkle = play.scene.CreateObject("Sparkle", &hp.GetTransform());
    sparkle.SetTag("HpEffect");
    SceneObject& digits = play.hpCounter->Owner();
    SceneObject& deeper = play.scene.CreateObject("Deeper", &digits.GetTransform());
    deeper.SetTag("HpEffect");

    play.ship->Crash();
    EXPECT_FALSE(hp.ActiveSelf());
    EXPECT_TRUE(play.ship->crashEffect->ActiveSelf());
    EXPECT_TRUE(play.ship->smokeEffect->ActiveSelf());
    EXPECT_FALSE(sparkle.IsAlive());
    EXPECT_TRUE(deeper.IsAlive());  // only direct children are temporary effects
    // A second of frames shows that no update brings the display back by itself.
    play.world.RunSeconds(1.0);
    EXPECT_FALSE(hp.ActiveSelf());

    play.ship->CrashOff();
    EXPECT_FALSE(play.ship->crashEffect->ActiveSelf());
    EXPECT_TRUE(play.ship->smokeEffect->ActiveSelf());
    GameData::SetPlayerHp(4);
    // Shows the display again and refreshes its digits, here to the 4 set just before. CrashOff
    // alone does neither.
    play.ship->ShowScore();
    EXPECT_TRUE(hp.ActiveSelf());
    EXPECT_EQ(play.hpCounter->score, 4);
}

TEST(ShipControllerEffects, AHitEffectStandsAtTheHitPointUnderTheGivenParent) {
    PlayScreen play;
    play.world.Step();
    // The parent decides what the effect moves with; its position still comes from the selected
    // ship's hit point.
    play.ship->HitEffect(play.root);
    std::vector<SceneObject*> effects = play.scene.FindAllWithTag("Effect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->GetTransform().Parent(), &play.root->GetTransform());
    const glm::vec3 at = play.ship->selectShip.hitPos->GetTransform().Position();
    EXPECT_NEAR(glm::distance(effects[0]->GetTransform().Position(), at), 0.0f, 1e-5f);
}

TEST(ShipControllerEffects, AHeartAtNinetyNineLeavesNinetyNine) {
    PlayScreen play;
    play.world.Step();
    // 99 is the upper limit: the heart adds nothing, yet its effect still plays.
    GameData::SetPlayerHp(99);
    play.ship->GetHp();
    EXPECT_EQ(GameData::PlayerHp(), 99);
    EXPECT_EQ(play.hpCounter->score, 99);
    EXPECT_TRUE(play.ship->getHpEffect->ActiveSelf());
}
