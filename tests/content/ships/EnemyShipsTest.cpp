/*
 * Copies each enemy ship template into a test world and checks the copy's wiring, guns, hull
 * direction and contact volume. The fixture adds physics and a sound object before a test makes
 * its first copy, and both fixture tests measure points against a ship's trigger volume through
 * InsideGrown. The last test builds its own world, because it only compares the enemies' balls
 * with the constants of the player's bombs.
 */
#include "content/ships/EnemyShips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "content/ships/BombTemplates.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/GameData.h"
#include "game/field/EnemyController.h"
#include "game/presentation/SoundManager.h"
#include "game/presentation/TweenMove.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using engine::TriggerVolume;
using tovira::EnemyController;
using tovira::content::BombTemplates;
using tovira::content::EnemyShips;
using tovira::testing::TestWorld;

namespace {

struct EnemyTemplates : ::testing::Test {
    TestWorld world;
    // The framework builds a new fixture for each test, so ships copied in one test are never in
    // another's scene.
    void SetUp() override {
        world.Scene().AddSystem<engine::PhysicsWorld>();
        world.Scene().CreateObject("sound").AddComponent<tovira::SoundManager>();
    }
    // The contact volume of a fresh copy, as a world box.
    static bool InsideGrown(const SceneObject& ship, glm::vec3 p, float grow) {
        // The ship must carry its TriggerVolume on the root object, since the pointer is used
        // without a check.
        const auto* volume = ship.GetComponent<TriggerVolume>();
        // The centre is added as it stands, without the ship's rotation or scale, so the box is
        // exact only for a root that is neither turned nor scaled.
        const glm::vec3 d = p - (ship.GetTransform().Position() + volume->Centre());
        // Size is a full edge, and the growth goes on both sides: an edge of 2 grown by 0.3 gives
        // a half edge of 1.3. Growing the box by a ball's radius lets the ball be tested as a
        // single point.
        const glm::vec3 half = volume->Size() * 0.5f + glm::vec3(grow);
        return std::abs(d.x) < half.x && std::abs(d.y) < half.y && std::abs(d.z) < half.z;
    }
};

TEST_F(EnemyTemplates, EveryShipIsWiredToItsTypeGunsAndEffects) {
    struct Case {
        engine::Template tmpl;
        const char* tag;
        EnemyController::ENEMY_TYPE type;
        std::size_t cannons;
        const char* ball;
    };
    using T = EnemyController::ENEMY_TYPE;
    const Case cases[] = {
        {EnemyShips::Ship(0), "Enemy1", T::SMALL, 1, "EnemyBomb"},
        {EnemyShips::Ship(1), "Enemy2", T::MEDIUM, 2, "EnemyBomb"},
        {EnemyShips::Ship(2), "Enemy3", T::BIG, 3, "EnemyBomb"},
        {EnemyShips::Boss(), "Enemy4", T::BOSS, 3, "BossBomb"},
    };
    // Holds mesh addresses, so two ships count as different only if they use separate mesh
    // objects; equal geometry is not looked for.
    std::set<const engine::Mesh*> looks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        SceneObject& ship = world.Scene().CreateCopy(c.tmpl);
        EXPECT_EQ(ship.Tag(), c.tag);
        auto* ec = ship.GetComponent<EnemyController>();
        // An assertion rather than an expectation, because the lines below dereference the
        // controller; a failure here ends the whole test, not just this ship.
        ASSERT_TRUE(ec);
        EXPECT_EQ(ec->EnemyType, c.type);
        ASSERT_EQ(ec->cannonList.size(), c.cannons);
        ASSERT_TRUE(ec->scoreManager && ec->hp && ec->wake && ec->hitPos && ec->itemGetEffectParents);
        EXPECT_TRUE(ec->crashEffect.IsValid() && ec->hitEffect.IsValid() && ec->itemGetEffect.IsValid());
        EXPECT_EQ(ec->bombTemplate.Name(), c.ball);
        for (const auto& cannon : ec->cannonList) {
            ASSERT_TRUE(cannon.cannonReady);
            EXPECT_FALSE(cannon.cannonReady->ActiveSelf()) << "a gun glows only when about to fire";
            const glm::vec3 muzzle = cannon.cannonReady->GetTransform().Position();
            EXPECT_LT(muzzle.z, ship.GetTransform().Position().z) << "guns face the oncoming player";
            // A ball born inside the ship's own volume would hit it (the boss takes boss bombs).
            EXPECT_FALSE(InsideGrown(ship, muzzle, BombTemplates::BossRadius)) << "muzzle inside the hull";
        }
        // The hull is turned round: its bow (the model's +z) faces falling z.
        auto* renderer = ship.GetComponentInChildren<engine::MeshRenderer>();
        ASSERT_TRUE(renderer && renderer->mesh);
        looks.insert(renderer->mesh.get());
        // A half turn about y takes +z to (0, 0, -1). The limit of -0.99 below leaves about 8
        // degrees of slack.
        const glm::vec3 forward = renderer->Owner().GetTransform().Rotation() * glm::vec3(0, 0, 1);
        EXPECT_LT(forward.z, -0.99f);
    }
    EXPECT_EQ(looks.size(), std::size(cases)) << "every ship has a look of its own";
}

TEST_F(EnemyTemplates, TheBossSpansTheLanesAndHasALookPerBoss) {
    SceneObject& boss = world.Scene().CreateCopy(EnemyShips::Boss());
    auto* ec = boss.GetComponent<EnemyController>();
    ASSERT_EQ(ec->bossModels.size(), 5u);
    EXPECT_GE(ec->bossCrashEffects.size(), 3u);
    EXPECT_TRUE(ec->bossSmokeEffect && ec->bossSinkingAction);
    // A ship in either outer lane (x = ±1.2, a third of a unit wide) meets it.
    for (float x : {-1.2f, 0.0f, 1.2f}) EXPECT_TRUE(InsideGrown(boss, {x, 0.3f, 0}, 0.0f)) << x;
    // Each gun's x is divided by the lane pitch of 1.2 and rounded to a lane number: -1.2, 0 and
    // 1.2 give -1, 0 and 1, and a gun at 1.0 still counts as lane 1. A rounded -0 and 0 compare
    // equal, so they make one entry.
    std::set<float> gunLanes;
    for (const auto& cannon : ec->cannonList)
        gunLanes.insert(std::round(cannon.cannonReady->GetTransform().Position().x / 1.2f));
    EXPECT_EQ(gunLanes.size(), 3u) << "one gun covers each lane";
}

TEST(EnemyBalls, AreBiggerAndSlowerThanThePlayersBombs) {
    TestWorld world;
    world.Scene().AddSystem<engine::PhysicsWorld>();
    struct Case {
        engine::Template tmpl;
        const char* tag;
    };
    for (const Case& c :
         {Case{BombTemplates::EnemyBomb(), "EnemyBomb"}, Case{BombTemplates::BossBomb(), "BossBomb"}}) {
        SCOPED_TRACE(c.tag);
        SceneObject& ball = world.Scene().CreateCopy(c.tmpl);
        EXPECT_EQ(ball.Tag(), c.tag);
        EXPECT_GT(ball.GetComponent<TriggerVolume>()->Radius(), BombTemplates::Radius);
        EXPECT_GT(ball.GetComponent<engine::PhysicsBody>()->Mass(), BombTemplates::Mass);
    }
    // Speeds are constants rather than parts of the copied ball, so they are compared once,
    // outside the loop.
    EXPECT_LT(BombTemplates::EnemySpeed, BombTemplates::Speed);
    EXPECT_LT(BombTemplates::BossSpeed, BombTemplates::Speed);
}

}  // namespace
