/*
 * Checks a number display made of digit sprites: how a score is spread over its places, centred,
 * coloured and counted up and down. The fixture builds a ScoreManager with three NumberUI places
 * that share ten sprites. Tests set a score on the counter and read the active places back through
 * Shown().
 */
#include "game/core/ScoreManager.h"

#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

using tovira::NumberUI;
using tovira::ScoreManager;
using tovira::testing::TestWorld;

namespace {

// A counter with three digit places, each a sprite renderer with ten numbered sprites.
class CounterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto& root = world.Scene().CreateObject("counter");
        counter = &root.AddComponent<ScoreManager>();
        counter->statusColor = {engine::colors::White, engine::colors::Red};
        for (int i = 0; i < 10; ++i) {
            auto s = std::make_shared<engine::Sprite>();
            // Named by its digit, so Shown() can spell out the number.
            s->name = std::to_string(i);
            digits.push_back(s);
        }
        for (int place = 0; place < 3; ++place) {
            auto& o = world.Scene().CreateObject("digit" + std::to_string(place), &root.GetTransform());
            auto& renderer = o.AddComponent<engine::SpriteRenderer>();
            auto& n = o.AddComponent<NumberUI>();
            n.spriteList = digits;
            n.spriteRenderer = engine::Ref<engine::SpriteRenderer>(renderer);
            // Index 0 is the ones place. The places vector keeps the same order, so a test can
            // look at a single digit.
            counter->scoreList.emplace_back(n);
            places.push_back(&n);
        }
    }
    std::string Shown() const {
        // Highest place first, as a player reads it.
        std::string out;
        // Places the number does not need are inactive and add nothing: 42 reads as "42", not
        // "042".
        for (auto it = places.rbegin(); it != places.rend(); ++it)
            if ((*it)->Owner().ActiveSelf()) out += (*it)->spriteRenderer->sprite->name;
        return out;
    }

    TestWorld world;
    ScoreManager* counter = nullptr;
    std::vector<NumberUI*> places;
    std::vector<std::shared_ptr<engine::Sprite>> digits;
};

}  // namespace

TEST_F(CounterFixture, ShowsDigitsCentredOverTheOwner) {
    struct Case {
        int value;
        std::string shown;
        float counterX;
    };
    // Digits are 0.96 apart, and the counter moves right by half of that for each digit after the
    // first: 0.48 for two, 0.96 for three. 12345 has more digits than places, so it shows its
    // lowest three and is centred as a number of three.
    for (const Case& c : {Case{0, "0", 0.0f}, Case{7, "7", 0.0f}, Case{42, "42", 0.48f},
                          Case{305, "305", 0.96f}, Case{12345, "345", 0.96f}}) {
        SCOPED_TRACE(c.value);
        counter->SetScore(c.value);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_NEAR(counter->GetTransform().LocalPosition().x, c.counterX, 1e-5f);
    }
    counter->SetScore(42);
    // The ones stay at 0 and the tens go 0.96 to the left. With the counter at 0.48 the digits lie
    // at 0.48 and -0.48, even on both sides.
    EXPECT_FLOAT_EQ(places[0]->GetTransform().LocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(places[1]->GetTransform().LocalPosition().x, -0.96f);
}

TEST_F(CounterFixture, ValueOneUsesTheSecondColour) {
    counter->SetScore(1);
    EXPECT_EQ(places[0]->spriteRenderer->color, engine::colors::Red);
    counter->SetScore(2);
    EXPECT_EQ(places[0]->spriteRenderer->color, engine::colors::White);
    // The ones digit is 1 here too, yet the colour stays the first one: it goes by the whole
    // value.
    counter->SetScore(11);
    EXPECT_EQ(places[0]->spriteRenderer->color, engine::colors::White);
}

TEST_F(CounterFixture, SubScoreStopsAtZeroWithoutRedrawing) {
    counter->SetScore(1);
    EXPECT_EQ(counter->SubScore(), 0);
    EXPECT_EQ(Shown(), "0");
    places[0]->spriteRenderer->color = engine::colors::Black;  // a redraw would repaint it
    EXPECT_EQ(counter->SubScore(), 0);
    EXPECT_EQ(places[0]->spriteRenderer->color, engine::colors::Black);
    EXPECT_EQ(counter->AddScore(), 1);
}

// Calls the place directly, without the counter. The sprites cover 0 to 9, so 10 and -1 must leave
// both sprite and colour as they were.
TEST_F(CounterFixture, NumberOutsideTheSpritesChangesNothing) {
    places[0]->SetNumber(3, engine::colors::White);
    places[0]->SetNumber(10, engine::colors::Red);
    places[0]->SetNumber(-1, engine::colors::Red);
    EXPECT_EQ(places[0]->spriteRenderer->sprite->name, "3");
    EXPECT_EQ(places[0]->spriteRenderer->color, engine::colors::White);
}
