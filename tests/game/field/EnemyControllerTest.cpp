/*
 * Checks enemy ships and bosses on a play screen: hit points, sailing, looking ahead, cannon fire,
 * ramming, bombs, swallowed items and sinking. The fixture builds a ship from a template made in
 * code, and Ship() places it and runs its first frame. Tests call StartSailing() where a ship has
 * to move or fire, put rocks, ships or bombs near it, run frames, and then read the ship, the
 * sound requests and the screen's children. A probe on the bombs that cannons make records when
 * they appear.
 */
#include "game/field/EnemyController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "game/core/GameConst.h"
#include "game/field/ItemController.h"
#include "game/field/ItemGenerator.h"
#include "tests/game/play/PlayScreen.h"

using engine::Ref;
using engine::SceneObject;
using engine::TriggerVolume;
using tovira::EnemyController;
using tovira::GameData;
using tovira::GameScreenSound;
using tovira::ItemGenerator;
using tovira::PlayerController;
using tovira::ScoreManager;
using tovira::TweenMove;
using Type = tovira::EnemyController::ENEMY_TYPE;

namespace {

/// Counts the bombs the cannons make.
class BombProbe : public engine::Component {
public:
    std::vector<double>* log = nullptr;

protected:
    // The template sets log after AddComponent returns, so the count depends on this hook running
    // once the copy has been built.
    void OnCreate() override {
        if (log) log->push_back(engine::Time::GameTime());
    }
};

// A play screen with an item table of coins; enemies sail in a lane of their own (x = 3),
// away from the player's ship and its bombs, unless a case puts them elsewhere.
class Enemy : public ::testing::Test {
protected:
    static constexpr float Lane = 3.0f;

    void SetUp() override {
        // Coins are the sole entry in the table, so what an exploding ship leaves is named Item1
        // and can be counted with Named().
        auto& items = screen.scene.CreateObject("items").AddComponent<ItemGenerator>();
        ItemGenerator::ItemData coin;
        coin.itemTemplate = engine::Template("Item1", [](SceneObject& root) {
            root.SetTag("Item1");
            root.AddComponent<TriggerVolume>().SetSphere({}, 0.3f);
            root.AddComponent<tovira::ItemController>();
        });
        coin.rate = 1;
        items.items = {coin};
    }
    // Some tests change GameData, whose values are static and would carry over into the next test.
    void TearDown() override { GameData::Reset(); }

    // Builds the parts EnemyController refers to, with the boss parts present on small ships as
    // well, so one template serves all the types. The build function captures this to reach the
    // bombs vector.
    engine::Template ShipTemplate(Type type, int cannons) {
        return engine::Template("Enemy", [this, type, cannons](SceneObject& root) {
            // The number in the tag is the type's value plus one.
            root.SetTag("Enemy" + std::to_string(static_cast<int>(type) + 1));
            root.AddComponent<TriggerVolume>().SetBox({}, {0.5f, 0.5f, 1.0f});
            auto& scene = root.GetScene();
            auto child = [&scene](const std::string& name, SceneObject& parent, glm::vec3 at,
                                  bool active) -> SceneObject& {
                SceneObject& o = scene.CreateObject(name, &parent.GetTransform());
                o.GetTransform().SetLocalPosition(at);
                o.SetActive(active);
                return o;
            };
            auto& ec = root.AddComponent<EnemyController>();
            ec.EnemyType = type;
            // The hit point display, the wake and the ready markers start inactive, so finding one
            // active shows that the controller switched it on.
            SceneObject& hp = child("hp", root, {0, 1.5f, 0}, false);
            // This score is the ship's hit points. The digit places get no sprites, as the tests
            // read the number and not the picture.
            auto& counter = child("counter", hp, {}, true).AddComponent<ScoreManager>();
            for (int place = 0; place < 2; ++place)
                counter.scoreList.emplace_back(
                    child("digit", counter.Owner(), {}, true).AddComponent<tovira::NumberUI>());
            ec.scoreManager = &counter;
            ec.hp = &hp;
            ec.wake = &child("wake", root, {0, 0, 1}, false);
            ec.hitPos = &child("hitPos", root, {0, 0.3f, -0.8f}, true);
            ec.itemGetEffectParents = &child("effects", root, {0, 2, 0}, true);
            for (int i = 0; i < cannons; ++i) {
                EnemyController::CannonData cannon;
                cannon.cannonReady =
                    &child("ready" + std::to_string(i), root, {i % 2 ? 0.3f : -0.3f, 0.5f, -1.2f}, false);
                ec.cannonList.push_back(cannon);
            }
            // The models start active, so the boss test shows that the unused ones get switched
            // off.
            for (int i = 0; i < tovira::GameConst::BossCount; ++i)
                ec.bossModels.emplace_back(child("model" + std::to_string(i), root, {}, true));
            for (int i = 0; i < 3; ++i)
                ec.bossCrashEffects.emplace_back(child("bossCrash" + std::to_string(i), root, {}, false));
            ec.bossSmokeEffect = &child("smoke", root, {}, false);
            // The duration, space and easing are set here, but no target; the sinking test expects
            // the boss to end at a height of -12.
            auto& sink = root.AddComponent<TweenMove>();
            sink.time = 2.0f;
            sink.isLocal = false;
            sink.easeType = engine::Ease::Type::Linear;
            ec.bossSinkingAction = &sink;
            ec.crashEffect = engine::Template("CrashEffect", [](SceneObject& o) { o.SetTag("Effect"); });
            ec.hitEffect = engine::Template("EnemyHitEffect", [](SceneObject& o) { o.SetTag("Effect"); });
            ec.itemGetEffect = engine::Template("SwallowEffect", [](SceneObject&) {});
            ec.bombTemplate = engine::Template("EnemyBomb", [this, type](SceneObject& o) {
                // The tag matters beyond the name: the tests expect a ship to ignore an EnemyBomb
                // but to be hurt by a BossBomb.
                o.SetTag(type == Type::BOSS ? "BossBomb" : "EnemyBomb");
                o.AddComponent<TriggerVolume>().SetSphere({}, 0.1f);
                auto& body = o.AddComponent<engine::PhysicsBody>();
                body.SetUseGravity(false);
                body.SetMass(1.0f);
                o.AddComponent<tovira::BombController>();
                o.AddComponent<BombProbe>().log = &bombs;
            });
        });
    }

    // A ship at a world position, started by one frame.
    EnemyController& Ship(Type type, glm::vec3 at, int cannons = 2) {
        // The position is set before the first frame, so the controller starts where the test
        // wants it. The returned reference ends with the ship; tests in which the ship may go keep
        // a Ref to its owner as well.
        SceneObject& o = screen.scene.CreateCopy(ShipTemplate(type, cannons), &screen.root->GetTransform());
        o.GetTransform().SetPosition(at);
        screen.world.Step();
        return *o.GetComponent<EnemyController>();
    }
    // Measured from how far the screen has advanced, so a distance means the same before and after
    // sailing.
    glm::vec3 Ahead(float z) const { return {Lane, 0, screen.AdvanceZ() + z}; }

    int Plays(GameScreenSound n) const {
        int plays = 0;
        // Counts the requests that begin with "play" and skips the others; rfind with position 0
        // is a test for a prefix.
        for (const std::string& r : screen.Requests(n)) plays += r.rfind("play", 0) == 0;
        return plays;
    }
    // Looks at direct children of the screen's root and skips those already destroyed but still
    // listed. An effect placed below a ship is therefore not counted.
    std::size_t Named(const std::string& name) const {
        std::size_t n = 0;
        for (engine::Transform* child : screen.root->GetTransform().Children())
            n += child->Owner().IsAlive() && child->Owner().Name() == name;
        return n;
    }
    static int Hp(const EnemyController& ec) { return ec.scoreManager->score; }
    // A bomb of `tag` on the ship; runs frames until the contact has been delivered.
    Ref<SceneObject> Bomb(EnemyController& ec, const std::string& tag) {
        // Off the ship's centre by a different amount on each axis, so the hit effect's position
        // can be traced to the bomb or to the ship's marker.
        glm::vec3 at = ec.GetTransform().Position() + glm::vec3(0.1f, 0.2f, 0.3f);
        SceneObject& bomb = screen.Place(tag, at);
        Ref<SceneObject> ref(bomb);
        // The returned Ref reads as false if the ship destroyed the bomb in these frames, and
        // stays valid if it let the bomb pass.
        screen.world.Step(3);
        return ref;
    }

    tovira::testing::PlayScreen screen;
    // The game time at which each bomb was made, oldest first.
    std::vector<double> bombs;
};

struct HpCase {
    Type type;
    int hp;
};
class EnemyHitPoints : public Enemy, public ::testing::WithParamInterface<HpCase> {};

TEST_P(EnemyHitPoints, StartWithTheirTypesHitPointsShown) {
    EnemyController& ec = Ship(GetParam().type, Ahead(30));
    EXPECT_EQ(Hp(ec), GetParam().hp);
    EXPECT_TRUE(ec.hp->ActiveSelf());
    EXPECT_FALSE(ec.IsBoss());
    EXPECT_FLOAT_EQ(ec.EnemyMaxSpeed(), GameData::EnemyMaxSpeed);
    for (const auto& cannon : ec.cannonList) EXPECT_FALSE(cannon.cannonReady->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Field, EnemyHitPoints,
                         ::testing::Values(HpCase{Type::SMALL, 5}, HpCase{Type::MEDIUM, 10},
                                           HpCase{Type::BIG, 15}));

TEST_F(Enemy, CannonCountersAreStaggeredBySeconds) {
    EnemyController& ec = Ship(Type::SMALL, Ahead(30), 3);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Cannon i waits i seconds more than the first, give or take half a second. The extra 0.02
        // below allows for the frame that Ship() has already run.
        const float base = static_cast<float>(i) + GameData::EnemyBombInterval[0];
        EXPECT_GE(ec.cannonList[i].nextFireWaitCounter, base - 0.5f - 0.02f);
        EXPECT_LE(ec.cannonList[i].nextFireWaitCounter, base + 0.5f);
    }
}

TEST_F(Enemy, SailsOnlyWhileThePlayersShipAdvances) {
    EnemyController& ec = Ship(Type::SMALL, Ahead(40));
    const float z0 = ec.GetTransform().Position().z;
    // StartSailing() has not been called yet, so the player's ship stands still and the enemy must
    // keep its exact place.
    screen.world.RunSeconds(1.0);
    ASSERT_FALSE(screen.player->IsMove());
    EXPECT_FLOAT_EQ(ec.GetTransform().Position().z, z0);
    EXPECT_FLOAT_EQ(ec.EnemySpeed(), 0.0f);

    screen.StartSailing();
    screen.world.RunSeconds(0.5);
    // Half a second at that rate gives a speed of 1.
    EXPECT_NEAR(ec.EnemySpeed(), 1.0f, 0.05f) << "2 units per second per second";
    EXPECT_TRUE(ec.wake->ActiveSelf());
    screen.world.RunSeconds(2.0);
    EXPECT_FLOAT_EQ(ec.EnemySpeed(), GameData::EnemyMaxSpeed);
    // Ships sail towards smaller z, to meet the player.
    EXPECT_LT(ec.GetTransform().Position().z, z0 - 2.0f);
}

TEST_F(Enemy, DoesNotFireWhileThePlayersShipStands) {
    EnemyController& ec = Ship(Type::SMALL, Ahead(40));
    // Makes the cannons due at once, so the silence that follows comes from the standing player
    // and not from the wait.
    for (auto& cannon : ec.cannonList) cannon.nextFireWaitCounter = 0;
    screen.world.RunSeconds(2.0);
    EXPECT_TRUE(bombs.empty());
    EXPECT_GT(ec.cannonList[0].nextFireWaitCounter, 4.0f) << "re-drawn at every look-ahead";
}

// gap is the distance to the ship in front, and sailsAtFirst is what the first look should decide.
struct GapCase {
    float gap;
    bool sailsAtFirst;
};
class EnemyGap : public Enemy, public ::testing::WithParamInterface<GapCase> {};

TEST_P(EnemyGap, StopsBehindAShipWithinSevenUnitsAndHoldsFire) {
    screen.StartSailing();
    // Far ahead, so that the boundary that travels with the player never comes between.
    EnemyController& ec = Ship(Type::SMALL, Ahead(100));
    for (auto& cannon : ec.cannonList) cannon.nextFireWaitCounter = 0;
    const glm::vec3 at = ec.GetTransform().Position();
    // Smaller z is ahead of the ship, so the obstacle lies in its path.
    screen.Place("Enemy2", at - glm::vec3(0, 0, GetParam().gap));
    // Just over half a second, the time between two looks, so one decision has been made by now.
    screen.world.RunSeconds(0.55);
    EXPECT_EQ(ec.MoveOk(), GetParam().sailsAtFirst);
    screen.world.RunSeconds(8.0);
    EXPECT_FLOAT_EQ(ec.EnemySpeed(), 0.0f);
    const float left = ec.GetTransform().Position().z - (at.z - GetParam().gap);
    // Half a second until the next look at up to 2 units per second, then braking from 2.
    if (GetParam().sailsAtFirst) {
        EXPECT_LE(left, EnemyController::enemyStopLimit);
        // At 2 units a second, half a second until the next look costs up to 1 unit; the braking
        // way takes up the rest of the margin.
        EXPECT_GT(left, EnemyController::enemyStopLimit - 2.1f);
    } else {
        EXPECT_LE(left, GetParam().gap);
        // A ship told to stop may have gathered some speed before it looked, so a small loss of
        // distance is accepted.
        EXPECT_GT(left, GetParam().gap - 1.3f);
    }
    EXPECT_TRUE(bombs.empty()) << "no fire over another ship";
}

// A gap of exactly 7 already counts as too near. At 7.6 and 12 the ship sets off and has to stop
// on a later look.
INSTANTIATE_TEST_SUITE_P(Field, EnemyGap,
                         ::testing::Values(GapCase{6.0f, false}, GapCase{7.0f, false}, GapCase{7.6f, true},
                                           GapCase{12.0f, true}));

// rockAttack says whether ships ram rocks; moveOk and fires are the two decisions expected, which
// do not depend on each other.
struct LookCase {
    const char* tag;
    float gap;
    bool rockAttack;
    bool moveOk;
    bool fires;
};
class EnemyLook : public Enemy, public ::testing::WithParamInterface<LookCase> {};

// A ship that cannot gather speed keeps its gap exactly, so the limits themselves show.
TEST_P(EnemyLook, DecidesOnWhatLiesAhead) {
    // Set before the ship is made, as a new ship takes its top speed from here.
    GameData::EnemyMaxSpeed = 0.0f;
    GameData::EnemyRockAttack = GetParam().rockAttack;
    screen.StartSailing();
    EnemyController& ec = Ship(Type::SMALL, Ahead(100), 1);
    ec.cannonList[0].nextFireWaitCounter = 0;
    screen.Place(GetParam().tag, ec.GetTransform().Position() - glm::vec3(0, 0, GetParam().gap));
    // Long enough for two looks, but a cannon that has fired waits for its interval again, so one
    // bomb is the most to expect.
    screen.world.RunSeconds(1.1);
    EXPECT_EQ(ec.MoveOk(), GetParam().moveOk);
    // The wake follows the decision to sail and not the speed, which stays 0 here.
    EXPECT_EQ(ec.wake->ActiveSelf(), GetParam().moveOk);
    EXPECT_EQ(bombs.size(), GetParam().fires ? 1u : 0u);
}

// A ship in front stops the enemy at 7 units but not at 7.05, and it holds fire even at 30. A rock
// stops it at 5 but not at 5.05, and not at all when rocks are rammed; it does not hold fire. An
// untagged object changes nothing.
INSTANTIATE_TEST_SUITE_P(Field, EnemyLook,
                         ::testing::Values(LookCase{"Enemy1", 7.0f, true, false, false},
                                           LookCase{"Enemy3", 7.05f, true, true, false},
                                           LookCase{"Enemy4", 30.0f, true, true, false},
                                           LookCase{"Rock", 5.0f, false, false, true},
                                           LookCase{"Rock", 5.05f, false, true, true},
                                           LookCase{"Rock", 2.0f, true, true, true},
                                           LookCase{"Untagged", 2.0f, false, true, true}));

TEST_F(Enemy, ShipsBeyondTheBossStopDuringItsBattle) {
    screen.StartSailing();
    EnemyController& beyond = Ship(Type::SMALL, Ahead(40));
    // Six units to the side, so it is not an obstacle ahead of the other ship.
    EnemyController& before = Ship(Type::SMALL, Ahead(20) + glm::vec3(-6, 0, 0));
    // No boss is made; its position is enough. At 30 units it lies between the ships at 20 and 40.
    screen.player->BossBattleStart(screen.AdvanceZ() + 30);
    screen.world.RunSeconds(2.0);
    EXPECT_FLOAT_EQ(beyond.EnemySpeed(), 0.0f);
    EXPECT_FALSE(beyond.wake->ActiveSelf());
    EXPECT_GT(before.EnemySpeed(), 1.0f);
}

TEST_F(Enemy, FiresTwoCannonsAtOneLookAndTheThirdAtTheNext) {
    screen.StartSailing();
    EnemyController& ec = Ship(Type::SMALL, Ahead(40), 3);
    for (auto& cannon : ec.cannonList) cannon.nextFireWaitCounter = 0;
    // Runs frame by frame to stop right at the first shots, so that the times below count from
    // them. The cap ends the loop if nothing fires.
    for (int i = 0; i < 40 && bombs.empty(); ++i) screen.world.Step();
    ASSERT_EQ(bombs.size(), 2u);
    EXPECT_EQ(Plays(GameScreenSound::Cannon), 2);
    // 0.4 s ends before the next look, and the further 0.2 s carries past it at 0.5 s.
    screen.world.RunSeconds(0.4);
    EXPECT_EQ(bombs.size(), 2u);
    screen.world.RunSeconds(0.2);
    ASSERT_EQ(bombs.size(), 3u);
    // The third cannon was due as well, so it waited for one look and not for a new interval.
    EXPECT_NEAR(bombs[2] - bombs[0], 0.5, 0.02);
    // Fired cannons wait their interval again.
    for (const auto& cannon : ec.cannonList) EXPECT_GT(cannon.nextFireWaitCounter, 3.5f);
}

TEST_F(Enemy, ShowsTheReadyMarkerBeforeACannonFiresAndSendsTheBombTowardsThePlayer) {
    screen.StartSailing();
    EnemyController& ec = Ship(Type::SMALL, Ahead(40), 1);
    // Not due at once, which leaves frames before the shot for the marker to show in. The flag
    // remembers it, since the marker is off again once the bomb exists.
    ec.cannonList[0].nextFireWaitCounter = 0.7f;
    bool shown = false;
    for (int i = 0; i < 120 && bombs.empty(); ++i) {
        screen.world.Step();
        shown = shown || ec.cannonList[0].cannonReady->ActiveSelf();
    }
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ec.cannonList[0].cannonReady->ActiveSelf());
    SceneObject* bomb = screen.scene.FindWithTag("EnemyBomb");
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bomb->Name(), "EnemyBomb");
    // The bomb is a sibling of its ship and not a child, so it neither moves with the ship nor
    // goes away with it.
    EXPECT_EQ(bomb->GetTransform().Parent(), ec.GetTransform().Parent());
    EXPECT_EQ(bomb->GetComponent<tovira::BombController>()->ColliderName(), "enemyOutside");
    const float z = bomb->GetTransform().Position().z;
    screen.world.Step(3);
    // A falling z means that the bomb flies towards the player.
    EXPECT_LT(bomb->GetTransform().Position().z, z);
}

TEST_F(Enemy, NoShipFiresAfterTheBossIsBeaten) {
    screen.StartSailing();
    EnemyController& ec = Ship(Type::SMALL, Ahead(40), 2);
    // The cannons are made due after this, so what keeps them silent is the beaten boss.
    screen.player->SetBossClear({0, 0, 0});
    for (auto& cannon : ec.cannonList) cannon.nextFireWaitCounter = 0;
    screen.world.RunSeconds(3.0);
    EXPECT_TRUE(bombs.empty());
}

TEST_F(Enemy, StopsBeforeARockAndKeepsFiringWhenRocksAreNotRammed) {
    GameData::EnemyRockAttack = false;
    screen.StartSailing();
    EnemyController& ec = Ship(Type::SMALL, Ahead(100), 1);
    ec.cannonList[0].nextFireWaitCounter = 0;
    // 8 units is more than the 5 at which a ship stops for a rock, so it sails first and comes to
    // rest between 4 and 5.
    SceneObject& rock = screen.Place("Rock", ec.GetTransform().Position() - glm::vec3(0, 0, 8));
    Ref<SceneObject> rockRef(rock);
    screen.world.RunSeconds(8.0);
    EXPECT_FLOAT_EQ(ec.EnemySpeed(), 0.0f);
    const float left = ec.GetTransform().Position().z - rock.GetTransform().Position().z;
    EXPECT_GT(left, 4.0f);
    EXPECT_LE(left, 5.0f);
    EXPECT_TRUE(rockRef);
    // Standing still does not stop the cannon: in 8 s it fires, waits for its interval and fires
    // again.
    EXPECT_GE(bombs.size(), 2u);
    // Full hit points show that the ship never touched the rock.
    EXPECT_EQ(Hp(ec), 5);
}

TEST_F(Enemy, RamsRocksLosingAHitPointEachTimeAndExplodesOnTheLast) {
    // The test depends on the default and does not set it.
    ASSERT_TRUE(GameData::EnemyRockAttack);
    screen.StartSailing();
    // Built without cannons, so no fire comes into the counts below.
    EnemyController& ec = Ship(Type::SMALL, Ahead(40), 0);
    Ref<SceneObject> ship(ec.Owner());
    Ref<SceneObject> first(screen.Place("Rock", ec.GetTransform().Position() - glm::vec3(0, 0, 3)));
    screen.world.RunSeconds(4.0);
    EXPECT_FALSE(first);
    // One of the 5 hit points is lost, and the rock is gone.
    EXPECT_EQ(Hp(ec), 4);
    EXPECT_EQ(Plays(GameScreenSound::EnemyBomb), 1);
    EXPECT_EQ(Named("CrashEffect"), 1u) << "under the rock's parent";

    // Goes straight to the last hit point, which saves ramming three more rocks.
    ec.scoreManager->SetScore(1);
    Ref<SceneObject> second(screen.Place("Rock", ec.GetTransform().Position() - glm::vec3(0, 0, 2)));
    screen.world.RunSeconds(3.0);
    EXPECT_FALSE(second);
    EXPECT_FALSE(ship);
    // The first rock left one effect, and the final collision adds a single one for rock and ship
    // together.
    EXPECT_EQ(Named("CrashEffect"), 2u);
    EXPECT_EQ(Plays(GameScreenSound::EnemyBomb), 2);
    EXPECT_EQ(Named("Item1"), 2u) << "a small ship leaves two items";
    EXPECT_EQ(screen.ui->Score(), 0) << "no score for ramming";
}

// The course may place a ship right over a rock: the contact comes in the physics step before
// the ship's first frame, and must find a ship that already knows what it is.
TEST_F(Enemy, AShipPlacedOverARockRamsItAsWhatItIs) {
    screen.StartSailing();
    for (Type type : {Type::SMALL, Type::BOSS}) {
        SCOPED_TRACE(static_cast<int>(type));
        // 10 units per type value keep the second pair clear of what the first one left.
        const glm::vec3 at = Ahead(30 + 10 * static_cast<float>(type));
        Ref<SceneObject> rock(screen.Place("Rock", at));
        SceneObject& o = screen.scene.CreateCopy(ShipTemplate(type, 0), &screen.root->GetTransform());
        o.GetTransform().SetPosition(at);
        // Held by a Ref because a ship that met the rock without hit points would be gone after
        // these frames.
        Ref<SceneObject> ship(o);
        screen.world.Step(3);
        EXPECT_FALSE(rock);
        ASSERT_TRUE(ship) << "a ship with all its hit points survives one rock";
        auto& ec = *o.GetComponent<EnemyController>();
        EXPECT_EQ(ec.IsBoss(), type == Type::BOSS);
        // Entry 0 is the small ship's in one table and the first boss's in the other; the rock
        // takes one off.
        EXPECT_EQ(
            Hp(ec),
            (type == Type::BOSS ? tovira::GameConst::BossMaxHp[0] : tovira::GameConst::EnemyMaxHp[0]) - 1);
    }
}

// score is what the player gets when a bomb with this tag destroys the ship.
struct BombCase {
    const char* tag;
    int score;
};
class EnemyBombs : public Enemy, public ::testing::WithParamInterface<BombCase> {};

TEST_P(EnemyBombs, TakeAHitPointAndTheLastExplodesTheShip) {
    EnemyController& ec = Ship(Type::MEDIUM, Ahead(30), 0);
    Ref<SceneObject> ship(ec.Owner());
    const glm::vec3 at = ec.GetTransform().Position();
    EXPECT_FALSE(Bomb(ec, GetParam().tag)) << "the ship destroys the bomb";
    // A medium ship starts with 10, so one bomb leaves 9.
    EXPECT_EQ(Hp(ec), 9);
    EXPECT_EQ(Plays(GameScreenSound::Hit), 1);
    ASSERT_EQ(Named("EnemyHitEffect"), 1u);
    const glm::vec3 hit = screen.scene.Find("EnemyHitEffect")->GetTransform().Position();
    EXPECT_NEAR(hit.x, at.x + 0.1f, 1e-4f);
    EXPECT_NEAR(hit.y, 0.2f, 1e-4f);
    // x and y come from the bomb, but z comes from the ship's hitPos marker: the bomb was placed
    // at an offset of 0.3 and the marker is at -0.8.
    EXPECT_NEAR(hit.z, ec.hitPos->GetTransform().Position().z, 1e-4f);

    ec.scoreManager->SetScore(1);
    EXPECT_FALSE(Bomb(ec, GetParam().tag));
    EXPECT_FALSE(ship);
    EXPECT_EQ(Plays(GameScreenSound::EnemyBomb), 1);
    EXPECT_EQ(Named("CrashEffect"), 1u);
    // A medium ship leaves four items, where the small one in the ramming test leaves two.
    EXPECT_EQ(Named("Item1"), 4u);
    EXPECT_EQ(screen.ui->Score(), GetParam().score);
}

// A boss's bomb damages other enemies like the player's does, but earns the player nothing.
INSTANTIATE_TEST_SUITE_P(Field, EnemyBombs,
                         ::testing::Values(BombCase{"PlayerBomb", 10}, BombCase{"BossBomb", 0}));

TEST_F(Enemy, IgnoresItsOwnSidesBombs) {
    EnemyController& ec = Ship(Type::SMALL, Ahead(30), 0);
    // The Ref is still valid, so the bomb passed through without harm on either side.
    EXPECT_TRUE(Bomb(ec, "EnemyBomb"));
    EXPECT_EQ(Hp(ec), 5);
}

TEST_F(Enemy, VanishesAtTheClearingBoundaryWithoutATrace) {
    EnemyController& ec = Ship(Type::BIG, Ahead(30), 0);
    Ref<SceneObject> ship(ec.Owner());
    // Bomb() places an object with any tag, here the boundary; the ship goes at once despite its
    // full hit points, with no effect, items or score.
    Bomb(ec, "EnemyOutside");
    EXPECT_FALSE(ship);
    EXPECT_EQ(Named("CrashEffect"), 0u);
    EXPECT_EQ(Named("Item1"), 0u);
    EXPECT_EQ(screen.ui->Score(), 0);
}

TEST_F(Enemy, SwallowsAnItemItReachesFirst) {
    EnemyController& ec = Ship(Type::SMALL, Ahead(30), 0);
    // The same helper lays an item on the ship, and a Ref that reads as false means it was
    // swallowed.
    Ref<SceneObject> item(Bomb(ec, "Item2"));
    EXPECT_FALSE(item);
    ASSERT_EQ(ec.itemGetEffectParents->GetTransform().ChildCount(), 1u);
    const auto& effect = ec.itemGetEffectParents->GetTransform().Child(0);
    EXPECT_EQ(effect.Owner().Name(), "SwallowEffect");
    // The effect hangs below its own parent object without an offset, so it moves along with the
    // ship.
    EXPECT_EQ(effect.LocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(Hp(ec), 5);
}

struct BossCase {
    int stage;
    int bossId;
    int hp;
};
class EnemyBoss : public Enemy, public ::testing::WithParamInterface<BossCase> {};

TEST_P(EnemyBoss, TakesTheLookAndHitPointsOfItsStageAndOpensTheBattle) {
    screen.StartSailing();
    while (screen.worldManager->StageId() < GetParam().stage) screen.worldManager->SetWorld();
    // The stage has to be reached before the boss is made, since a boss takes its number and hit
    // points from it.
    ASSERT_EQ(screen.worldManager->StageId(), GetParam().stage);
    EnemyController& boss = Ship(Type::BOSS, Ahead(30), 2);
    EXPECT_TRUE(boss.IsBoss());
    EXPECT_EQ(boss.BossId(), GetParam().bossId);
    EXPECT_EQ(Hp(boss), GetParam().hp);
    for (int i = 0; i < tovira::GameConst::BossCount; ++i)
        EXPECT_EQ(boss.bossModels[static_cast<std::size_t>(i)]->ActiveSelf(), i == GetParam().bossId) << i;
    EXPECT_EQ(screen.player->GetBossMode(), PlayerController::BossMode::Battle);
    // The boss opens the battle as it starts and reports its own z, the line beyond which other
    // ships stop.
    EXPECT_FLOAT_EQ(screen.player->BossPos(), boss.GetTransform().Position().z);
}

// Stage 6 comes round to boss 0 again, with the same 30 hit points as in stage 1.
INSTANTIATE_TEST_SUITE_P(Field, EnemyBoss,
                         ::testing::Values(BossCase{1, 0, 30}, BossCase{5, 4, 50}, BossCase{6, 0, 30}));

TEST_F(Enemy, TheBossStaysPutAndFiresAboutEverySecond) {
    screen.StartSailing();
    EnemyController& boss = Ship(Type::BOSS, Ahead(30), 1);
    const float z = boss.GetTransform().Position().z;
    screen.world.RunSeconds(6.0);
    EXPECT_FLOAT_EQ(boss.GetTransform().Position().z, z);
    EXPECT_FALSE(boss.wake->ActiveSelf());
    // About one shot a second over 6 s; the wide bounds leave room for the first wait and for
    // waits that vary.
    EXPECT_GE(bombs.size(), 3u);
    EXPECT_LE(bombs.size(), 6u);
    EXPECT_TRUE(screen.scene.FindWithTag("BossBomb"));
}

TEST_F(Enemy, TheBossSinksOnItsLastHitWithoutScoreAndIgnoresFurtherBombs) {
    screen.StartSailing();
    EnemyController& boss = Ship(Type::BOSS, Ahead(30), 2);
    Ref<SceneObject> bossRef(boss.Owner());
    EXPECT_FALSE(Bomb(boss, "PlayerBomb"));
    EXPECT_EQ(Hp(boss), 29);
    // Leaves one hit point, so that the next bomb sinks the boss.
    boss.scoreManager->SetScore(1);
    EXPECT_FALSE(Bomb(boss, "PlayerBomb"));
    EXPECT_TRUE(boss.IsDead());
    EXPECT_EQ(screen.ui->Score(), 0);
    EXPECT_EQ(screen.player->GetBossMode(), PlayerController::BossMode::Clear);
    EXPECT_FALSE(boss.hp->ActiveSelf());
    EXPECT_EQ(Plays(GameScreenSound::Crash), 1);
    // The effects come one after another: the first with the hit, the second and the smoke within
    // a second, and the third within two.
    EXPECT_TRUE(boss.bossCrashEffects[0]->ActiveSelf());
    EXPECT_FALSE(boss.bossCrashEffects[1]->ActiveSelf());
    EXPECT_FALSE(boss.bossSmokeEffect->ActiveSelf());
    // A marker that was showing when the boss was hit must not stay on, as no shot follows.
    for (const auto& cannon : boss.cannonList) EXPECT_FALSE(cannon.cannonReady->ActiveSelf());

    EXPECT_TRUE(Bomb(boss, "PlayerBomb")) << "a dead boss lets bombs pass";
    // Still one: the first bomb left it, while the sinking hit and the bomb that passed through
    // added none.
    EXPECT_EQ(Named("EnemyHitEffect"), 1u);

    screen.world.RunSeconds(1.0);
    EXPECT_TRUE(boss.bossSmokeEffect->ActiveSelf());
    EXPECT_TRUE(boss.bossCrashEffects[1]->ActiveSelf());
    EXPECT_FALSE(boss.bossCrashEffects[2]->ActiveSelf());
    // The sinking takes 2 s, so it is still under way after one.
    EXPECT_TRUE(boss.bossSinkingAction->IsBusy());
    screen.world.RunSeconds(1.0);
    EXPECT_TRUE(boss.bossCrashEffects[2]->ActiveSelf());
    screen.world.RunSeconds(3.0);
    EXPECT_TRUE(bossRef) << "the sunk boss stays";
    EXPECT_NEAR(boss.GetTransform().Position().y, -12.0f, 1e-3f);
    // The crash sound is asked for once, although three crash effects are shown.
    EXPECT_EQ(Plays(GameScreenSound::Crash), 1);
    EXPECT_EQ(Plays(GameScreenSound::Hit), 1);
}

}  // namespace
