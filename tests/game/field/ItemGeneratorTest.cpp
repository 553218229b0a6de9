/*
 * Drops items into a small test scene and checks where they land, how rows are drawn by weight,
 * and how caps, waits and hit points keep a row out; then checks that JSON text becomes rows or
 * one error. The drop tests fill the generator's rows, call the fixture's Generate and examine the
 * children that the drop added to the course. Player hit points are global, so the fixture resets
 * them before and after each test. The table tests need no scene and call ParseTable with Lookup
 * as the source of templates.
 */
#include "game/field/ItemGenerator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/core/GameData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using tovira::GameData;
using tovira::ItemGenerator;
using tovira::testing::LogCapture;
using tovira::testing::TestWorld;
using ItemData = ItemGenerator::ItemData;

namespace {

// The builder captures the tag by value, since it can run long after the argument is gone. The tag
// is how tests tell which row an item came from.
engine::Template ItemTemplate(const std::string& tag) {
    return engine::Template(tag, [tag](SceneObject& root) { root.SetTag(tag); });
}

// With the defaults a row has no cap (maxCount 0) and no wait (lotteryWait 0). Rolling is switched
// off here, so a test that needs it must turn it on.
ItemData Row(const std::string& tag, int rate, int maxCount = 0, int lotteryWait = 0) {
    ItemData row;
    row.itemTemplate = ItemTemplate(tag);
    row.rate = rate;
    row.maxCount = maxCount;
    row.lotteryWait = lotteryWait;
    row.isRandomRoll = false;
    return row;
}

// A drop's surroundings: the course parent (moved off the origin, so world and local differ)
// and a destroyed object on it.
class Drop : public ::testing::Test {
protected:
    void SetUp() override {
        GameData::Reset();
        // Three is below the limit of five at which "Item2" rows drop out, so hearts take part
        // unless a test raises it.
        GameData::SetPlayerHp(3);
        course = &world.Scene().CreateObject("course");
        course->GetTransform().SetLocalPosition({0.0f, 0.5f, 100.0f});
        rock = &world.Scene().CreateObject("rock", &course->GetTransform());
        rock->GetTransform().SetLocalPosition({1.2f, 0.0f, 20.0f});
        generator = &world.Scene().CreateObject("items").AddComponent<ItemGenerator>();
    }
    void TearDown() override { GameData::Reset(); }

    // Drops `count` items and returns what appeared, in creation order.
    std::vector<SceneObject*> Generate(int count) {
        // The course already holds the rock and items of earlier drops; children from this index
        // on belong to the new drop.
        const std::size_t before = course->GetTransform().ChildCount();
        generator->Generate(count, rock->GetTransform(), &course->GetTransform());
        std::vector<SceneObject*> out;
        for (std::size_t i = before; i < course->GetTransform().ChildCount(); ++i)
            out.push_back(&course->GetTransform().Child(i).Owner());
        return out;
    }
    // Absent tags have no entry: operator[] on the result then reads 0, while at() throws and
    // fails the test.
    std::map<std::string, int> Tags(const std::vector<SceneObject*>& objects) {
        std::map<std::string, int> out;
        for (SceneObject* o : objects) out[o->Tag()] += 1;
        return out;
    }

    TestWorld world;
    SceneObject* course = nullptr;
    SceneObject* rock = nullptr;
    ItemGenerator* generator = nullptr;
};

TEST_F(Drop, ItemsFollowThePatternAroundTheDestroyedObject) {
    generator->items = {Row("Item1", 1)};
    const auto placed = Generate(15);
    // Pattern units times (0.5, 0.6): the centre, the diagonals, ahead and behind; then the
    // pattern again without its centre, two units further out along the course each time.
    const std::vector<glm::vec2> expected{{0, 0},        {-0.5f, 0.6f},  {0.5f, 0.6f},  {-0.5f, -0.6f},
                                          {0.5f, -0.6f}, {0, 1.2f},      {0, -1.2f},    {-0.5f, 1.8f},
                                          {0.5f, 1.8f},  {-0.5f, -1.8f}, {0.5f, -1.8f}, {0, 2.4f},
                                          {0, -2.4f},    {-0.5f, 3.0f},  {0.5f, 3.0f}};
    // Stops here on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(placed.size(), expected.size());
    const glm::vec3 centre = rock->GetTransform().Position();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        const glm::vec3 p = placed[i]->GetTransform().Position();
        // An item may sit up to 0.05 off its pattern spot on either axis; the extra 1e-4 absorbs
        // float rounding. Height gets no such allowance.
        EXPECT_NEAR(p.x - centre.x, expected[i].x, 0.05f + 1e-4f);
        EXPECT_NEAR(p.z - centre.z, expected[i].y, 0.05f + 1e-4f);
        EXPECT_FLOAT_EQ(p.y, centre.y);
        EXPECT_EQ(placed[i]->Name(), "Item1");
        EXPECT_EQ(placed[i]->GetTransform().Parent(), &course->GetTransform());
    }
}

TEST_F(Drop, RandomRollTurnsItemsAboutTheVerticalAxisOnly) {
    auto row = Row("Item1", 1);
    row.isRandomRoll = true;
    generator->items = {row};
    int turned = 0;
    for (SceneObject* o : Generate(7)) {
        const glm::quat q = o->GetTransform().LocalRotation();
        // A turn about the vertical leaves the up vector alone, while any tilt would lower its y
        // below 1. The forward vector gains an x part when the item has turned.
        EXPECT_NEAR((q * glm::vec3(0, 1, 0)).y, 1.0f, 1e-4f);
        turned += std::abs((q * glm::vec3(0, 0, 1)).x) > 1e-4f;
    }
    // One of the seven may by chance land too near zero or a half turn to be counted.
    EXPECT_GE(turned, 6);
}

// The limit lies between 4 and 5. The heart row stands alone, so a drop of one gives either a
// heart or nothing.
TEST_F(Drop, HeartsTakePartOnlyBelowFullHitPoints) {
    struct Case {
        int hp;
        int hearts;
    };
    generator->items = {Row("Item2", 1)};
    for (const Case& c : {Case{1, 1}, Case{4, 1}, Case{5, 0}, Case{12, 0}}) {
        SCOPED_TRACE(c.hp);
        GameData::SetPlayerHp(c.hp);
        EXPECT_EQ(Tags(Generate(1))["Item2"], c.hearts);
    }
}

TEST_F(Drop, AWaitingRowCountsOnlyTheDropsInWhichItQualified) {
    // A heart row taking part in every third drop: drops at full hit points do not count.
    generator->items = {Row("Item2", 1, 0, 3), Row("Item1", 1)};
    // Drops 1, 2 and 5 qualify, so the third count falls on drop 5; 6, 7 and 8 make the next
    // three. Drop 9 is skipped and drop 10 leaves the counter at 1.
    const std::vector<int> hpPerDrop{4, 4, 5, 5, 4, 3, 3, 3, 5, 3};
    std::vector<int> heartDrops;
    for (std::size_t i = 0; i < hpPerDrop.size(); ++i) {
        GameData::SetPlayerHp(hpPerDrop[i]);
        // Enough items that a row taking part is certain to be drawn at least once.
        if (Tags(Generate(40))["Item2"] > 0) heartDrops.push_back(static_cast<int>(i) + 1);
    }
    EXPECT_EQ(heartDrops, (std::vector<int>{5, 8}));
    EXPECT_EQ(generator->items[0].lotteryWaitCounter, 1) << "drop 10 was the first count after drop 8";
}

// With a wait of 2 the row would come up in drops 2 and 4 if it were counted; a rate of 0 rules it
// out before the counter moves.
TEST_F(Drop, ARowWithoutWeightNeverAdvancesItsWait) {
    generator->items = {Row("Item3", 0, 0, 2), Row("Item1", 1)};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Tags(Generate(3))["Item3"], 0);
    EXPECT_EQ(generator->items[0].lotteryWaitCounter, 0);
}

// The call changes the row it is given: the counter goes 1, 2, then the third call passes and
// starts it again from 0. Calling it merely to look would therefore shift the wait.
TEST_F(Drop, CheckItemNextAppearanceLetsEveryNthCallThrough) {
    ItemData row = Row("Item3", 1, 0, 3);
    std::vector<bool> through;
    for (int i = 0; i < 7; ++i) through.push_back(generator->CheckItemNextAppearance(row));
    EXPECT_EQ(through, (std::vector<bool>{false, false, true, false, false, true, false}));
}

TEST_F(Drop, ACappedRowEndsTheDropWhenItIsTheOnlyOneLeft) {
    struct Case {
        int maxCount;
        int asked;
        int placed;
    };
    // A cap of 0 means no limit, and a cap above the number asked for changes nothing.
    for (const Case& c : {Case{1, 8, 1}, Case{3, 8, 3}, Case{0, 8, 8}, Case{5, 2, 2}}) {
        SCOPED_TRACE(c.maxCount);
        generator->items = {Row("Item3", 1, c.maxCount)};
        EXPECT_EQ(Generate(c.asked).size(), static_cast<std::size_t>(c.placed));
    }
}

TEST_F(Drop, ACappedRowIsPlacedAtMostItsCountPerDropAndAgainInTheNext) {
    // The rate of 1000 makes an early "Item2" all but certain; once it reaches its cap, the other
    // seven places go to "Item1".
    generator->items = {Row("Item2", 1000, 1), Row("Item1", 1)};
    for (int drop = 0; drop < 3; ++drop) {
        const auto tags = Tags(Generate(8));
        EXPECT_EQ(tags.at("Item2"), 1);
        EXPECT_EQ(tags.at("Item1"), 7);
    }
}

TEST_F(Drop, ADrawAtTheTopOfTheRangeFallsToTheFirstRow) {
    // Rates 1 and 3 over draws 0…4: 0 and 4 choose the first row, 1 to 3 the second.
    generator->items = {Row("Item1", 1), Row("Item3", 3)};
    const int drops = 5000;
    int first = 0;
    for (int i = 0; i < drops; ++i) {
        auto placed = Generate(1);
        ASSERT_EQ(placed.size(), 1u);
        first += placed[0]->CompareTag("Item1");
        engine::Destroy(*placed[0]);
    }
    // Two of five draws give 0.4, whereas plain weights would give 0.25. Over 5000 drops chance
    // moves the share by about 0.007, so 0.05 separates the two without random failures.
    EXPECT_NEAR(static_cast<double>(first) / drops, 0.4, 0.05);
}

TEST_F(Drop, NoQualifyingRowPlacesNothing) {
    GameData::SetPlayerHp(5);
    // Five hit points rule out the heart row and a zero rate the other, leaving no weight to draw
    // from.
    generator->items = {Row("Item2", 5), Row("Item1", 0)};
    EXPECT_TRUE(Generate(4).empty());
    generator->items.clear();
    EXPECT_TRUE(Generate(4).empty());
}

// --- tables ----------------------------------------------------------------------------------

engine::Template Lookup(const std::string& name) {
    // Any other name yields an empty template, which ParseTable reports as an unknown item.
    if (name == "Item1" || name == "Item2") return ItemTemplate(name);
    return {};
}

TEST_F(Drop, RatesThatSumPastTheIntegerLimitAreStillDrawnByWeight) {
    // The sum, 4294967294, does not fit a 32-bit int. Equal weights should give each row about 50
    // of 100 drops, so 20 is a loose floor. ParseTable refuses rates this large, so the rows are
    // built directly.
    generator->items = {Row("Item1", 2147483647), Row("Item3", 2147483647)};
    std::map<std::string, int> seen;
    for (int drop = 0; drop < 100; ++drop)
        for (const auto& [tag, n] : Tags(Generate(1))) seen[tag] += n;
    EXPECT_GT(seen["Item1"], 20);
    EXPECT_GT(seen["Item3"], 20);
}

TEST(ItemTable, ReadsRowsWithTheirTemplates) {
    auto rows = ItemGenerator::ParseTable(R"({"items": [
        {"itemTemplate": "Item1", "rate": 50},
        {"itemTemplate": "Item2", "rate": 8, "maxCount": 1, "lotteryWait": 2, "isRandomRoll": false}]})",
                                          "items.json", Lookup);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].itemTemplate.Name(), "Item1");
    EXPECT_EQ((*rows)[0].rate, 50);
    EXPECT_EQ((*rows)[0].maxCount, 0);
    EXPECT_TRUE((*rows)[0].isRandomRoll) << "rows roll unless told otherwise";
    EXPECT_EQ((*rows)[1].maxCount, 1);
    EXPECT_EQ((*rows)[1].lotteryWait, 2);
    EXPECT_FALSE((*rows)[1].isRandomRoll);
    // With a wait of 2 and a counter starting at 0, this row first takes part in its second
    // qualifying drop.
    EXPECT_EQ((*rows)[1].lotteryWaitCounter, 0);
}

TEST(ItemTable, RefusesABadTableWithOneErrorNamingTheFileAndTheRow) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Paths count rows from 0, and one bad row refuses the whole table. 3e9 and 3000000000 are
    // separate cases because JSON reads them as a float and an integer; 1e20 exceeds even 64-bit
    // integers.
    const Case cases[] = {
        {R"({"items": [{"itemTemplate": "Item1", "rate": 5}, {"itemTemplate": "Item9", "rate": 1}]})",
         "items.json: /items/1/itemTemplate: no item template is named \"Item9\""},
        {R"({"items": [{"itemTemplate": "Item1"}]})", "items.json: /items/0: key 'rate' not found"},
        {R"({"items": [{"itemTemplate": "Item1", "rate": 1, "maxCount": "one"}]})",
         "items.json: /items/0/maxCount: type must be number"},
        {R"({"items": )", "items.json: parse error"},
        {R"({"items": null})", "items.json: /items: type must be a list of rows, but is null"},
        {R"({"items": []})", "items.json: /items: has no rows"},
        {R"({"items": [{"itemTemplate": "Item1", "rate": 0.5}]})",
         "items.json: /items/0/rate: 0.5 is not a whole number from 0 to 1000000"},
        {R"({"items": [{"itemTemplate": "Item1", "rate": 3e9}]})",
         "items.json: /items/0/rate: 3000000000.0 is not"},
        {R"({"items": [{"itemTemplate": "Item1", "rate": 3000000000}]})",
         "items.json: /items/0/rate: 3000000000 is not"},
        {R"({"items": [{"itemTemplate": "Item1", "rate": 1e20}]})",
         "items.json: /items/0/rate: 1e+20 is not"},
        {R"({"items": [{"itemTemplate": "Item1", "rate": 1, "maxCount": -1}]})",
         "items.json: /items/0/maxCount: -1 is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh capture per case keeps the count of one from including earlier errors.
        LogCapture catcher;
        EXPECT_FALSE(ItemGenerator::ParseTable(c.text, "items.json", Lookup));
        ASSERT_EQ(catcher.messages.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the message may carry further detail.
        EXPECT_EQ(catcher.messages[0].rfind(c.expected, 0), 0u) << catcher.messages[0];
    }
}

}  // namespace
