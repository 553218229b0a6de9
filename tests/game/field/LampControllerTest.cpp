/*
 * Builds a row of lamps from a template and checks their colours after Setup and LampOn. The
 * fixture supplies the template before each test, and the tests read the results through the
 * controller's own list of lamps.
 */
#include "game/field/LampController.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using engine::Color;
using engine::SceneObject;
using tovira::LampController;
using tovira::testing::TestWorld;

namespace {

constexpr Color Grey{0.5f, 0.5f, 0.5f, 1};

class LampTest : public ::testing::Test {
protected:
    // Members initialise in this order, and each needs the one before it.
    TestWorld world;
    SceneObject& row = world.Scene().CreateObject("Lamps");
    LampController& lamps = row.AddComponent<LampController>();

    void SetUp() override {
        lamps.item = engine::Template("Lamp", [](SceneObject& o) {
            o.AddComponent<engine::Image>().color = Grey;
            o.SetActive(false);  // the template's own lamp is hidden; copies are shown
        });
    }
    std::vector<Color> Colors() const {
        std::vector<Color> out;
        for (const auto& lamp : lamps.lamps) out.push_back(lamp->color);
        return out;
    }
};

}  // namespace

TEST_F(LampTest, SetupBuildsTheRowWithTheActiveLampRedAndTheOthersInTheirOwnColour) {
    lamps.Setup(3, 1);
    ASSERT_EQ(lamps.lamps.size(), 3u);
    EXPECT_EQ(Colors(), (std::vector<Color>{Grey, engine::colors::Red, Grey}));
    for (const auto& lamp : lamps.lamps) {
        // The template hides its object, so Setup must have activated the copy.
        EXPECT_TRUE(lamp->Owner().ActiveSelf());
        EXPECT_EQ(lamp->GetTransform().Parent(), &row.GetTransform());
    }
}

TEST_F(LampTest, ASecondSetupReplacesTheRow) {
    lamps.Setup(6, 0);
    engine::Ref<engine::Image> old(lamps.lamps[0].Get());
    // Index 5 is outside a row of two, so no lamp turns red. The old image is gone at once;
    // children are counted after a step.
    lamps.Setup(2, 5);
    EXPECT_FALSE(old);
    EXPECT_EQ(Colors(), (std::vector<Color>{Grey, Grey}));
    world.Step();
    EXPECT_EQ(row.GetTransform().ChildCount(), 2u);
}

// Unlike Setup, LampOn paints the others white, even when the index fits no lamp.
TEST_F(LampTest, LampOnMarksOneLampRedAndEveryOtherWhite) {
    lamps.Setup(4, 0);
    lamps.LampOn(2);
    const Color W = engine::colors::White, R = engine::colors::Red;
    EXPECT_EQ(Colors(), (std::vector<Color>{W, W, R, W}));
    lamps.LampOn(4);
    EXPECT_EQ(Colors(), (std::vector<Color>{W, W, W, W}));
    lamps.LampOn(-1);
    EXPECT_EQ(Colors(), (std::vector<Color>{W, W, W, W}));
}
