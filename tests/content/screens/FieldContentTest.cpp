/*
 * Checks the shipped course and item tables together with the templates they name, from the raw
 * data to objects running in a scene. The tables are first held against the slots that Install
 * fills; then templates are copied into a test world and their parts inspected. Coin tokens are
 * flown by a real UiController until they are credited. The last test installs twice, to show that
 * one play's changes to its tables do not reach the next.
 */
#include "content/screens/FieldContent.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/display/CoinTemplates.h"
#include "content/field/FieldTemplates.h"
#include "engine/app/Log.h"
#include "engine/audio/Audio.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/field/CoinItem.h"
#include "game/field/ItemController.h"
#include "game/field/RockController.h"
#include "game/play/UiController.h"
#include "game/presentation/SoundManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWorld.h"

using engine::Ref;
using engine::SceneObject;
using engine::TriggerVolume;
using tovira::GameData;
using tovira::ItemGenerator;
using tovira::RouteManager;
using tovira::content::CoinTemplates;
using tovira::content::FieldContent;
using tovira::content::FieldTemplates;
using tovira::testing::LogCapture;
using tovira::testing::TestWorld;
using PrefabNo = RouteManager::PrefabNo;

namespace {

TEST(FieldTables, TheShippedTablesPassTheirChecksAndNameOnlyFilledSlots) {
    // Started before the tables are asked for, so that a failed load can print its first message
    // and a load with even a warning fails the test.
    LogCapture log({engine::LogType::Error, engine::LogType::Warning});
    const auto& course = FieldContent::CourseTable();
    const auto& items = FieldContent::ItemTable();
    ASSERT_TRUE(course) << (log.messages.empty() ? "" : log.messages[0]);
    ASSERT_TRUE(items) << (log.messages.empty() ? "" : log.messages[0]);
    // Validate returns something that tests true when it finds a fault, so false is the good
    // result here.
    EXPECT_FALSE(RouteManager::Validate(*course));
    EXPECT_TRUE(log.messages.empty());

    TestWorld world;
    auto& route = world.Scene().CreateObject("course").AddComponent<RouteManager>();
    auto& generator = world.Scene().CreateObject("items").AddComponent<ItemGenerator>();
    // Must come before BuildTemplate below, since it is what gives the route its templates.
    ASSERT_TRUE(FieldContent::Install(route, generator));
    std::set<std::string> used;
    for (const auto& track : *course)
        for (const auto& candidate : track.routeObject)
            for (const auto& group : candidate.lotteryGroups)
                for (const auto& piece : group.routePieces) {
                    // Collects the slot names met anywhere in the course, so the list further down
                    // can catch a slot that has dropped out of the table altogether.
                    used.insert(std::string(RouteManager::PrefabName(piece.templateNo)));
                    EXPECT_TRUE(route.BuildTemplate(piece.templateNo).IsValid())
                        << candidate.name << " places " << RouteManager::PrefabName(piece.templateNo)
                        << ", which has no template yet";
                    // The sideways range of a piece is given in course units from -1 on the left
                    // to 1 on the right.
                    EXPECT_GE(piece.xposLeft, -1.0f);
                    EXPECT_LE(piece.xposRight, 1.0f);
                }
    for (const char* slot :
         {"ROCK1", "ROCK2", "ROCK3", "TREASURE", "BARREL", "CANNON", "ENEMY1", "ENEMY2", "ENEMY3", "ENEMY4"})
        EXPECT_TRUE(used.count(slot)) << slot << " is never placed";

    std::map<std::string, const ItemGenerator::ItemData*> rows;
    // Keyed by template name, so two rows with the same name would collapse into one. The pointers
    // lead into the table itself, which outlives the map.
    for (const auto& row : *items) rows[row.itemTemplate.Name()] = &row;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_GT(rows.at("Item1")->rate, rows.at("Item2")->rate) << "coins are the common drop";
    EXPECT_EQ(rows.at("Item1")->maxCount, 0);
    EXPECT_GT(rows.at("Item2")->maxCount, 0) << "hearts are capped";
    EXPECT_GT(rows.at("Item3")->lotteryWait, 1) << "super bombs come only every n-th drop";
    EXPECT_LT(rows.at("Item4")->rate, rows.at("Item2")->rate) << "buoys are rare";
}

TEST(FieldTemplatesLooks, EveryTemplateCarriesItsTagVolumeAndLook) {
    TestWorld world;
    world.Scene().AddSystem<engine::PhysicsWorld>();
    world.Scene().CreateObject("sound").AddComponent<tovira::SoundManager>();
    struct Case {
        engine::Template tmpl;
        const char* name;
        const char* tag;
    };
    // The tag need not match the name: the treasure, cannon and barrel are course pieces but carry
    // the tags of the items Item1, Item3 and Item4.
    const Case cases[] = {
        {FieldTemplates::Rock(0), "ROCK1", "Rock"},
        {FieldTemplates::Rock(1), "ROCK2", "Rock"},
        {FieldTemplates::Rock(2), "ROCK3", "Rock"},
        {FieldTemplates::Treasure(), "TREASURE", "Item1"},
        {FieldTemplates::Cannon(), "CANNON", "Item3"},
        {FieldTemplates::Barrel(), "BARREL", "Item4"},
        {FieldTemplates::Coin(), "Item1", "Item1"},
        {FieldTemplates::Heart(), "Item2", "Item2"},
        {FieldTemplates::SuperBombPack(), "Item3", "Item3"},
        {FieldTemplates::Buoy(), "Item4", "Item4"},
    };
    // Collects mesh addresses to count distinct looks. The copies stay in the scene until the test
    // ends, so no mesh is freed and its address taken by another.
    std::set<const engine::Mesh*> looks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& copy = world.Scene().CreateCopy(c.tmpl);
        EXPECT_EQ(copy.Name(), c.name);
        EXPECT_EQ(copy.Tag(), c.tag);
        EXPECT_TRUE(copy.GetComponent<TriggerVolume>());
        auto* renderer = copy.GetComponentInChildren<engine::MeshRenderer>();
        ASSERT_TRUE(renderer);
        ASSERT_TRUE(renderer->mesh);
        EXPECT_GT(renderer->mesh->vertices.size(), 0u);
        looks.insert(renderer->mesh.get());
        // The tag decides which controller is expected: a rock has RockController and no
        // ItemController, and the other cases have it the other way round.
        const bool isRock = std::string(c.tag) == "Rock";
        EXPECT_EQ(copy.GetComponent<tovira::RockController>() != nullptr, isRock);
        EXPECT_EQ(copy.GetComponent<tovira::ItemController>() != nullptr, !isRock);
        // True only when the name starts with Item: Item1 passes, ROCK1 does not. Those templates
        // must also be found by name, as the item table looks them up.
        if (std::string(c.name).rfind("Item", 0) == 0) {
            EXPECT_EQ(FieldTemplates::Item(c.name).Name(), c.name);
        }
    }
    EXPECT_EQ(looks.size(), std::size(cases)) << "every template has a look of its own";
    // An unknown name gives an invalid template rather than a substitute.
    EXPECT_FALSE(FieldTemplates::Item("Item5").IsValid());
    // FieldTemplates has nothing for the enemy slots; they are filled only once Install has run,
    // as the other tests show.
    EXPECT_FALSE(FieldTemplates::ForSlot(PrefabNo::ENEMY1).IsValid());
}

TEST(FieldTemplatesLooks, ARockShowsFiveHitPointsOverItAndTurnsOnlyItsRollObject) {
    TestWorld world;
    world.Scene().AddSystem<engine::PhysicsWorld>();
    world.Scene().CreateObject("sound").AddComponent<tovira::SoundManager>();
    for (int look = 0; look < 3; ++look) {
        SCOPED_TRACE(look);
        SceneObject& rock = world.Scene().CreateCopy(FieldTemplates::Rock(look));
        auto& controller = *rock.GetComponent<tovira::RockController>();
        // Checked with a fatal assertion because the following lines read through it; a missing
        // part then stops the test instead of crashing it.
        ASSERT_TRUE(controller.scoreManager);
        EXPECT_EQ(controller.scoreManager->score, 5);
        ASSERT_TRUE(controller.hp);
        EXPECT_TRUE(controller.hp->ActiveInHierarchy());
        // The copy is made at its template's place, so a height above 1 puts the number over the
        // rock rather than inside it.
        EXPECT_GT(controller.hp->GetTransform().Position().y, 1.0f);
        auto* digit = controller.scoreManager->scoreList.at(0).Get();
        ASSERT_TRUE(digit);
        ASSERT_TRUE(digit->spriteRenderer->sprite);
        // The sprite list is indexed by digit, so a score of 5 must show entry 5.
        EXPECT_EQ(digit->spriteRenderer->sprite, digit->spriteList.at(5));
        // Five needs a single digit, so the second one must be switched off, or the rock would
        // show a stray figure.
        EXPECT_FALSE(controller.scoreManager->scoreList.at(1)->Owner().ActiveSelf());
        ASSERT_TRUE(controller.GetRollObject());
        EXPECT_TRUE(controller.GetRollObject()->GetComponentInChildren<engine::MeshRenderer>())
            << "the roll object carries the look, so turning it turns the rock";
        EXPECT_TRUE(controller.hitEffect.IsValid());
        EXPECT_TRUE(controller.crashEffect.IsValid());
    }
}

TEST(FieldTemplatesLooks, TheTreasureIsATrailOfCoinsLeadingToItsChest) {
    TestWorld world;
    world.Scene().AddSystem<engine::PhysicsWorld>();
    SceneObject& treasure = world.Scene().CreateCopy(FieldTemplates::Treasure());
    std::vector<float> coinZ;
    // Walks only the direct children. The treasure carries the tag Item1 as well, but as the
    // parent it is not counted among the five coins.
    for (engine::Transform* child : treasure.GetTransform().Children())
        if (child->Owner().CompareTag("Item1")) {
            EXPECT_TRUE(child->Owner().GetComponent<TriggerVolume>());
            EXPECT_TRUE(child->Owner().GetComponent<tovira::ItemController>());
            // The position relative to the chest, so a negative value means a coin lies on the
            // side the ship comes from.
            coinZ.push_back(child->LocalPosition().z);
        }
    ASSERT_EQ(coinZ.size(), 5u);
    for (float z : coinZ) EXPECT_LT(z, 0.0f) << "the ship meets the coins before the chest";
}

TEST(FieldTemplatesLooks, EffectsRemoveThemselvesOnceTheyHavePlayed) {
    TestWorld world;
    // A Ref turns false once its object is destroyed, so the effects can be asked about after they
    // have removed themselves.
    Ref<SceneObject> hit(world.Scene().CreateCopy(FieldTemplates::HitEffect()));
    Ref<SceneObject> crash(world.Scene().CreateCopy(FieldTemplates::CrashEffect()));
    world.RunSeconds(0.1);
    EXPECT_TRUE(hit);
    EXPECT_TRUE(crash);
    // Brings the total to about 1.6 seconds, by which time both effects must be gone.
    world.RunSeconds(1.5);
    EXPECT_FALSE(hit);
    EXPECT_FALSE(crash);
    // An empty scene shows that the effects left no child or helper object behind.
    EXPECT_EQ(world.Scene().ObjectCount(), 0u);
}

// The display's coin tokens, flown by the real display.
class CoinTokens : public ::testing::Test {
protected:
    // Builds the display before Install, which is handed it to fill in the coin templates, and
    // gives it a counter position for the tokens to fly to. The step at the end lets the scene run
    // once before a test adds coins.
    void SetUp() override {
        GameData::Reset();
        ui = &world.Scene().CreateObject("display").AddComponent<tovira::UiController>();
        auto& target = world.Scene().CreateObject("coinPos");
        target.GetTransform().SetPosition({400, 800, 0});
        ui->coinPos = &target;
        auto& route = world.Scene().CreateObject("route").AddComponent<RouteManager>();
        auto& items = world.Scene().CreateObject("items").AddComponent<ItemGenerator>();
        FieldContent::Install(route, items, ui);
        world.Step();
    }
    // The coin count is static, so it is reset here too, or the next test would start with this
    // one's coins.
    void TearDown() override { GameData::Reset(); }
    std::vector<SceneObject*> Tokens() {
        std::vector<SceneObject*> out;
        // Destroyed tokens may still hang under the display for a while, so only living children
        // count.
        for (engine::Transform* child : ui->GetTransform().Children())
            if (child->Owner().IsAlive()) out.push_back(&child->Owner());
        return out;
    }

    TestWorld world;
    // Owned by the scene in `world`; it is valid only as long as that is.
    tovira::UiController* ui = nullptr;
};

TEST_F(CoinTokens, ASmallCoinFliesToTheCounterIsCreditedAndRemovesItself) {
    // Adds one coin that starts left of the centre; the amount is credited on arrival, not when
    // the token is made.
    ui->AddCoin(glm::vec2(-100, 0), 1, tovira::UiController::Coin::Small, 1.0f);
    ASSERT_EQ(Tokens().size(), 1u);
    // Held as a Ref because the token destroys itself during the test, which would leave a plain
    // pointer dangling.
    Ref<SceneObject> token(Tokens()[0]);
    EXPECT_EQ(token->Name(), "EnemyCoin");
    EXPECT_TRUE(token->GetComponent<tovira::CoinItem>());
    world.RunSeconds(0.3);
    EXPECT_TRUE(token) << "still in flight";
    EXPECT_EQ(GameData::Coin(), 0);
    // Takes the flight from 0.3 to about 0.8 seconds, past its end.
    world.RunSeconds(0.5);
    EXPECT_FALSE(token);
    EXPECT_EQ(GameData::Coin(), 1);
    // The saved count must follow the running one, so a credited coin is not lost when the game
    // closes.
    EXPECT_EQ(tovira::SaveData::Coin(), 1);
}

TEST_F(CoinTokens, TheBigCoinShowsItsCountAtItsScale) {
    ui->AddCoin(glm::vec2(0, 0), 45, tovira::UiController::Coin::Big, 0.95f);
    ASSERT_EQ(Tokens().size(), 1u);
    // A plain pointer will do because it is not used after the flight below, which destroys the
    // token.
    SceneObject* token = Tokens()[0];
    EXPECT_EQ(token->Name(), "BigCoin");
    auto* coin = token->GetComponent<tovira::CoinItem>();
    ASSERT_TRUE(coin);
    ASSERT_TRUE(coin->countText);
    EXPECT_EQ(coin->countText->text, "45");
    EXPECT_FLOAT_EQ(token->GetTransform().LocalScale().x, 0.95f);
    // Changes only what the token shows, its number and its scale; the amount to credit stays at
    // the 45 given to AddCoin, as the last check proves.
    coin->SetCount(7, 1.5f);
    EXPECT_EQ(coin->countText->text, "7");
    EXPECT_EQ(token->GetTransform().LocalScale(), glm::vec3(1.5f));
    // Waits out the delay and the flight, with 0.2 seconds to spare so that the check does not
    // hang on the last frame.
    world.RunSeconds(CoinTemplates::BigDelay + CoinTemplates::BigFlight + 0.2f);
    EXPECT_TRUE(Tokens().empty());
    EXPECT_EQ(GameData::Coin(), 45);
}

TEST(FieldInstall, EveryPlayGetsTheTemplatesAndAFreshCopyOfTheTables) {
    // Keeps the first play's starting value, so the second can be compared with it without writing
    // the table's number into the test.
    float designed = 0.0f;
    for (int play = 0; play < 2; ++play) {
        SCOPED_TRACE(play);
        TestWorld world;
        auto& route = world.Scene().CreateObject("route").AddComponent<RouteManager>();
        auto& items = world.Scene().CreateObject("items").AddComponent<ItemGenerator>();
        ASSERT_TRUE(FieldContent::Install(route, items));
        // Goes through each slot by index, including the enemy slots, whether or not the course
        // table places them.
        for (int i = 0; i < RouteManager::PrefabCount; ++i) {
            const auto no = static_cast<PrefabNo>(i);
            EXPECT_TRUE(route.BuildTemplate(no).IsValid()) << RouteManager::PrefabName(no);
        }
        ASSERT_FALSE(route.routeParameters.empty());
        ASSERT_FALSE(items.items.empty());
        // Must be read before the change at the end of the loop. If the plays shared one table,
        // the second would find this value raised by 100 and the wait counter at 3 instead of 0.
        if (play == 0) designed = route.routeParameters[0].nextCreatePos;
        EXPECT_FLOAT_EQ(route.routeParameters[0].nextCreatePos, designed);
        EXPECT_EQ(items.items[0].lotteryWaitCounter, 0);
        // What this play changes must not reach the next one.
        route.routeParameters[0].nextCreatePos += 100;
        items.items[0].lotteryWaitCounter = 3;
    }
}

}  // namespace
