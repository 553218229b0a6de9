/*
 * Checks how a rock counts bomb hits, breaks, scores and leaves an item, using real trigger
 * contacts in a small scene. The fixture builds what the rock works with and places one rock; its
 * helpers put a tagged object on the rock, step the physics and count the results. Effects and
 * items are counted by name under the course parent, and sounds by the play requests the null
 * audio backend recorded. Objects that may be destroyed during a test are held through Ref, which
 * then tests false.
 */
#include "game/field/RockController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/SoundSource.h"
#include "engine/audio/Wave.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerVolume.h"
#include "game/core/GameData.h"
#include "game/core/PlayerSide.h"
#include "game/field/ItemController.h"
#include "game/field/ItemGenerator.h"
#include "game/play/UiController.h"
#include "game/presentation/SoundManager.h"
#include "tests/support/TestWorld.h"

using engine::Ref;
using engine::SceneObject;
using engine::TriggerVolume;
using tovira::GameData;
using tovira::GameScreenSound;
using tovira::ItemController;
using tovira::ItemGenerator;
using tovira::NumberUI;
using tovira::RockController;
using tovira::ScoreManager;
using tovira::SoundManager;
using tovira::UiController;
using tovira::testing::TestWorld;

namespace {

// A play's surroundings for a rock: physics, the play screen's sounds, the display's score and
// an item table of coins; the rock stands on the course parent with its two-digit counter.
class Rock : public ::testing::Test {
protected:
    void SetUp() override {
        // GameData is static and outlives a test, so it is reset both here and in TearDown.
        GameData::Reset();
        GameData::SetPlayerHp(5);
        auto& persistent = world.Scene().CreateObject("SoundManager");
        sm = &persistent.AddComponent<SoundManager>();
        auto& screen = world.Scene().CreateObject("GameScreen");
        // Order matters: Plays() uses the GameScreenSound value as an index into this vector. The
        // sources must also be on the screen object before Setup is handed it.
        for (int i = 0; i < 16; ++i)
            sources.push_back(&screen.AddComponent<engine::SoundSource>(
                engine::Wave::Silence(0.1).ToClip("se" + std::to_string(i)), false));
        sm->Setup(screen);
        ui = &world.Scene().CreateObject("display").AddComponent<UiController>();
        auto& items = world.Scene().CreateObject("items").AddComponent<ItemGenerator>();
        ItemGenerator::ItemData coin;
        coin.itemTemplate = engine::Template("Item1", [](SceneObject& root) {
            root.SetTag("Item1");
            root.AddComponent<TriggerVolume>().SetSphere({}, 0.3f);
            root.AddComponent<ItemController>();
        });
        coin.rate = 1;
        // The coin is the only entry in the table, so a broken rock has nothing but Item1 to
        // leave.
        items.items = {coin};

        course = &world.Scene().CreateObject("course");
        // The course parent stands at z 50 and the rock at 10 within it, so the rock's world
        // position is z 60. The tests use both kinds of coordinate.
        course->GetTransform().SetLocalPosition({0, 0, 50});
        rock = &world.Scene().CreateCopy(RockTemplate(), &course->GetTransform());
        rock->GetTransform().SetLocalPosition({1.2f, 0, 10});
        // Lets the rock run once, so that its counter is filled and shown before a test looks at
        // it.
        world.Step();
    }
    void TearDown() override { GameData::Reset(); }

    engine::Template RockTemplate() {
        return engine::Template("ROCK1", [](SceneObject& root) {
            root.SetTag("Rock");
            root.AddComponent<TriggerVolume>().SetBox({}, {1, 1, 1});
            auto& scene = root.GetScene();
            auto& roll = scene.CreateObject("roll", &root.GetTransform());
            auto& hp = scene.CreateObject("hp", &root.GetTransform());
            // Starts hidden, so finding it active later proves that the rock itself switched it
            // on.
            hp.SetActive(false);
            auto& counter = scene.CreateObject("counter", &hp.GetTransform()).AddComponent<ScoreManager>();
            std::vector<std::shared_ptr<engine::Sprite>> digits;
            for (int d = 0; d < 10; ++d) {
                digits.push_back(std::make_shared<engine::Sprite>());
                digits.back()->name = std::to_string(d);
            }
            // Two digit places share the same ten sprites, each sprite named after its digit.
            for (int place = 0; place < 2; ++place) {
                auto& o = scene.CreateObject("digit", &counter.GetTransform());
                auto& number = o.AddComponent<NumberUI>();
                number.spriteList = digits;
                number.spriteRenderer = &o.AddComponent<engine::SpriteRenderer>();
                counter.scoreList.emplace_back(number);
            }
            auto& rc = root.AddComponent<RockController>();
            rc.scoreManager = &counter;
            rc.hp = &hp;
            rc.rollObject = &roll;
            // Empty templates are enough, since the tests look at an effect's name, parent and
            // position.
            rc.hitEffect = engine::Template("HitEffect", [](SceneObject&) {});
            rc.crashEffect = engine::Template("CrashEffect", [](SceneObject&) {});
        });
    }

    // A bomb of `tag` appears on the rock; the next physics step brings the contact.
    Ref<SceneObject> Bomb(const std::string& tag) {
        auto& bomb = world.Scene().CreateObject("Bomb", &course->GetTransform());
        bomb.SetTag(tag);
        // Local to the course parent: 0.2 above the rock and 0.3 nearer the start, which is close
        // enough for the two volumes to overlap.
        bomb.GetTransform().SetLocalPosition({1.2f, 0.2f, 9.7f});
        bomb.AddComponent<TriggerVolume>().SetSphere({}, 0.2f);
        // Taken before the step, because the contact may destroy the bomb. The caller reads the
        // result as "the bomb is still there".
        Ref<SceneObject> ref(bomb);
        world.Step(2, 0.02);
        return ref;
    }
    int Shown() const { return rock->GetComponent<RockController>()->scoreManager->score; }
    int Count(const std::string& name) const {
        int n = 0;
        // Looks at direct children of the course only, and skips destroyed objects that may still
        // be in the list.
        for (engine::Transform* child : course->GetTransform().Children())
            n += child->Owner().IsAlive() && child->Owner().Name() == name;
        return n;
    }
    int Plays(GameScreenSound n) const {
        int plays = 0;
        for (const std::string& r : audio.Requests(sources[static_cast<std::size_t>(n)]->Voice()))
            plays += r.rfind("play", 0) == 0;
        return plays;
    }

    // Members are built in this order: the null backend is in place before the scene and its sound
    // sources, and the physics system needs the world declared above it.
    engine::NullAudioBackend& audio = engine::Audio::UseNullBackend();
    TestWorld world;
    engine::PhysicsWorld& physics = world.Scene().AddSystem<engine::PhysicsWorld>();
    SoundManager* sm = nullptr;
    std::vector<engine::SoundSource*> sources;
    UiController* ui = nullptr;
    SceneObject* course = nullptr;
    SceneObject* rock = nullptr;
};

TEST_F(Rock, StartsWithFiveHitPointsShown) {
    EXPECT_EQ(Shown(), 5);
    EXPECT_TRUE(rock->GetTransform().Find("hp")->Owner().ActiveSelf());
}

// The play's side as a rock sees it: only where the ship is.
class ShipAt : public engine::Component, public tovira::PlayerSide {
public:
    // The ship's object is what these tests vary; the other answers are fixed and describe a
    // moving ship with no boss.
    SceneObject* PlayerObject() const override { return &Owner(); }
    bool IsMove() const override { return true; }
    BossMode GetBossMode() const override { return BossMode::None; }
    float BossPos() const override { return 0; }
    void BossBattleStart(float) override {}
    void SetBossClear(glm::vec3) override {}

protected:
    // Registers this component as the current player side, which is how the rock finds it without
    // being given a reference.
    void OnCreate() override { BecomeCurrent(*this); }
};

TEST_F(Rock, HidesItsHitPointsOnceTheShipIsLevelWithIt) {
    SceneObject& hp = rock->GetTransform().Find("hp")->Owner();
    auto& ship = world.Scene().CreateObject("ship");
    ship.AddComponent<ShipAt>();
    // The rock stands at z 60.
    for (const auto& [shipZ, shown] :
         {std::pair{55.0f, true}, {59.9f, true}, {60.1f, false}, {40.0f, false}}) {
        // The cases run in order on one rock. At 60.1 the ship has passed z 60 and the display
        // goes; moving it back to 40 must not bring it back.
        ship.GetTransform().SetLocalPosition({0, 0, shipZ});
        world.Step();
        EXPECT_EQ(hp.ActiveSelf(), shown) << "ship at z " << shipZ;
    }
    // Its hit points are still counted where an enemy's bomb reaches it.
    Bomb("EnemyBomb");
    EXPECT_EQ(Shown(), 4);
}

struct BombCase {
    const char* tag;
    int score;
};
class RockHits : public Rock, public ::testing::WithParamInterface<BombCase> {};

TEST_P(RockHits, FiveBombsBreakItAndOnlyThePlayersScore) {
    Ref<SceneObject> rockRef(rock);
    // Saved now, because the fifth bomb destroys the rock and the item's position is compared with
    // it afterwards.
    const glm::vec3 rockPos = rock->GetTransform().Position();
    // Four bombs leave the rock standing with 4, 3, 2 and 1 points. The fifth is checked
    // separately since it takes another path.
    for (int hit = 1; hit <= 4; ++hit) {
        SCOPED_TRACE(hit);
        EXPECT_FALSE(Bomb(GetParam().tag)) << "the rock destroys the bomb";
        ASSERT_TRUE(rockRef);
        EXPECT_EQ(Shown(), 5 - hit);
        EXPECT_EQ(Count("HitEffect"), hit);
        EXPECT_EQ(Plays(GameScreenSound::Hit), hit);
    }
    EXPECT_EQ(Plays(GameScreenSound::EnemyBomb), 0);
    EXPECT_EQ(Count("Item1"), 0);

    EXPECT_FALSE(Bomb(GetParam().tag));
    EXPECT_FALSE(rockRef);
    EXPECT_EQ(Plays(GameScreenSound::EnemyBomb), 1);
    // Still 4: the breaking hit plays the EnemyBomb sound instead of Hit, not as well as it.
    EXPECT_EQ(Plays(GameScreenSound::Hit), 4);
    EXPECT_EQ(Count("CrashEffect"), 1);
    ASSERT_EQ(Count("Item1"), 1);
    const glm::vec3 item = world.Scene().FindWithTag("Item1")->GetTransform().Position();
    // The item may lie up to 0.05 from the rock along x and z; the rest of the margin covers float
    // rounding.
    EXPECT_NEAR(item.x, rockPos.x, 0.05f + 1e-4f);
    EXPECT_NEAR(item.z, rockPos.z, 0.05f + 1e-4f);
    EXPECT_EQ(ui->Score(), GetParam().score);
}

INSTANTIATE_TEST_SUITE_P(Field, RockHits,
                         ::testing::Values(BombCase{"PlayerBomb", 1}, BombCase{"EnemyBomb", 0},
                                           BombCase{"BossBomb", 0}));

TEST_F(Rock, TheHitEffectAppearsWhereTheBombWas) {
    Bomb("PlayerBomb");
    SceneObject* effect = world.Scene().Find("HitEffect");
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->GetTransform().Parent(), &course->GetTransform());
    // World position of the bomb, 50 + 9.7 = 59.7 at height 0.2, whereas the rock itself is at 60
    // and height 0.
    const glm::vec3 p = effect->GetTransform().Position();
    EXPECT_NEAR(p.y, 0.2f, 1e-4f);
    EXPECT_NEAR(p.z, 59.7f, 1e-4f);
}

TEST_F(Rock, VanishesAtTheClearingBoundaryWithoutATrace) {
    Ref<SceneObject> rockRef(rock);
    auto& boundary = world.Scene().CreateObject("EnemyOutside");
    boundary.SetTag("EnemyOutside");
    boundary.AddComponent<TriggerVolume>().SetBox({}, {10, 2, 0.2f});
    boundary.GetTransform().SetLocalPosition({0, 0, 55});
    // The boundary moves 0.1 per step from z 55, so 60 steps carry it to 61, past the rock. The
    // loop ends early once the rock is gone.
    for (int i = 0; i < 60 && rockRef; ++i) {
        boundary.GetTransform().Translate({0, 0, 0.1f});
        world.Step(1, 0.02);
    }
    EXPECT_FALSE(rockRef);
    EXPECT_EQ(Count("CrashEffect"), 0);
    EXPECT_EQ(Count("Item1"), 0);
    EXPECT_EQ(Plays(GameScreenSound::EnemyBomb), 0);
    EXPECT_EQ(Plays(GameScreenSound::Hit), 0);
    EXPECT_EQ(ui->Score(), 0);
}

TEST_F(Rock, IgnoresEverythingElseThatTouchesIt) {
    for (const char* tag : {"Item1", "Item4", "Rock", "Enemy1", "Player", "Untagged"}) {
        SCOPED_TRACE(tag);
        // The object must survive as well: a rock that ignored the hit but still destroyed what
        // touched it would fail here.
        EXPECT_TRUE(Bomb(tag));
        EXPECT_EQ(Shown(), 5);
    }
    EXPECT_EQ(Count("HitEffect"), 0);
}

TEST_F(Rock, AnItemLeftBehindVanishesAtTheClearingBoundaryOnly) {
    for (int i = 0; i < 5; ++i) Bomb("PlayerBomb");
    // Looked up before touch() creates another object with the same tag.
    Ref<SceneObject> item(world.Scene().FindWithTag("Item1"));
    ASSERT_TRUE(item);
    const glm::vec3 at = item->GetTransform().Position();
    auto touch = [&](const char* tag) {
        auto& other = world.Scene().CreateObject(tag);
        other.SetTag(tag);
        other.GetTransform().SetPosition(at);
        other.AddComponent<TriggerVolume>().SetSphere({}, 0.5f);
        world.Step(2, 0.02);
        engine::Destroy(other);
        // Steps again after the destroy, so that the object is gone before the next tag is tried
        // on the same spot.
        world.Step(2, 0.02);
    };
    for (const char* tag : {"PlayerBomb", "EnemyBomb", "Rock", "Enemy2", "Item1"}) {
        touch(tag);
        EXPECT_TRUE(item) << tag;
    }
    // Comes last because this contact removes the item.
    touch("EnemyOutside");
    EXPECT_FALSE(item);
}

}  // namespace
