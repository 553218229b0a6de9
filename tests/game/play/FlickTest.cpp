/*
 * Feeds synthetic pointer positions to a flick detector one frame at a time and compares the
 * directions it raises with the expected list. The four listeners append to one shared journal, so
 * a comparison checks direction, count and order together. A touch lasts from the first held frame
 * until `Release`, and consecutive drags without a release between them belong to the same touch.
 */
#include "game/play/Flick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "tests/support/TestWorld.h"

using engine::Input;
using tovira::Flick;
using tovira::testing::TestWorld;

namespace {

// A flick detector in a world, with a journal of the events it raised. Each `Frame` call
// runs one frame with the pointer held at a point, or released.
class FlickFixture : public ::testing::Test {
protected:
    void SetUp() override {
        flick = &world.Scene().CreateObject("flick").AddComponent<Flick>();
        flick->Left.AddListener([this] { fired.push_back("left"); });
        flick->Right.AddListener([this] { fired.push_back("right"); });
        flick->Up.AddListener([this] { fired.push_back("up"); });
        flick->Down.AddListener([this] { fired.push_back("down"); });
    }
    void Hold(float x, float y) {
        // The input frame is opened before the pointer is fed, and the scene steps last so the
        // detector sees this frame's position.
        Input::BeginFrame();
        Input::FeedPointerDown({x, y});
        world.Scene().Step(TestWorld::DefaultDt);
    }
    void Release() {
        Input::BeginFrame();
        // Lifting at the last known position adds no movement of its own.
        Input::FeedPointerUp(Input::PointerPosition());
        world.Scene().Step(TestWorld::DefaultDt);
    }
    void Drag(std::initializer_list<glm::vec2> points) {
        for (auto p : points) Hold(p.x, p.y);
    }

    TestWorld world;
    Flick* flick = nullptr;
    std::vector<std::string> fired;
};

}  // namespace

TEST_F(FlickFixture, DistanceMustBeStrictlyMoreThanThirtyPixels) {
    struct Case {
        float dx, dy;
        std::vector<std::string> expected;
    };
    // These whole numbers are exact as floats: 130 - 100 is exactly 30 and stays silent, while 131
    // - 100 fires.
    const Case cases[] = {
        {30, 0, {}},     {31, 0, {"right"}}, {-30, 0, {}}, {-31, 0, {"left"}},
        {0, 31, {"up"}}, {0, -31, {"down"}}, {0, 30, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // All cases share one fixture, so the journal is emptied here and the touch is ended
        // below; otherwise a fired case would block the next.
        fired.clear();
        Drag({{100, 100}, {100 + c.dx, 100 + c.dy}});
        Release();
        EXPECT_EQ(fired, c.expected);
    }
}

TEST_F(FlickFixture, EqualDiagonalCountsAsHorizontal) {
    Drag({{100, 100}, {140, 140}});
    EXPECT_EQ(fired, std::vector<std::string>{"right"});
}

TEST_F(FlickFixture, OneFlickPerTouchUntilTheFingerLifts) {
    // The first move is +50 and fires; the later points lie 50 and 120 left of the start, yet this
    // touch is already spent.
    Drag({{100, 100}, {150, 100}, {50, 100}, {-20, 100}});
    EXPECT_EQ(fired, std::vector<std::string>{"right"});
    Release();
    Drag({{100, 100}, {40, 100}});
    EXPECT_EQ(fired, (std::vector<std::string>{"right", "left"}));
}

TEST_F(FlickFixture, ShortVerticalDragThatTurnsHorizontalFiresSideways) {
    Drag({{100, 100}, {100, 120}});
    EXPECT_TRUE(fired.empty());
    // Still the same touch: from the start x is -40 and y is +25, so x dominates and passes 30.
    Drag({{60, 125}});
    EXPECT_EQ(fired, std::vector<std::string>{"left"});
}

TEST_F(FlickFixture, ModesRestrictTheTestedAxis) {
    flick->flickMode = Flick::FlickMode::LeftAndRightOnly;
    Drag({{100, 100}, {110, 200}});
    Release();
    EXPECT_TRUE(fired.empty()) << "a vertical drag never fires left/right only";
    flick->flickMode = Flick::FlickMode::UpAndDownOnly;
    // Here x moves 100 and y only 40, but 40 is enough for the one axis tested.
    Drag({{100, 100}, {200, 140}});
    EXPECT_EQ(fired, std::vector<std::string>{"up"}) << "the vertical axis is tested even when x moved more";
}

TEST_F(FlickFixture, TapDoesNothingAndTheTouchStartsWhereThePointerWentDown) {
    Hold(300, 300);
    Release();
    EXPECT_TRUE(fired.empty());
    // A start left over from the tap at 300, 300 would make the first point a flick to the left.
    Drag({{10, 10}, {45, 10}});
    EXPECT_EQ(flick->touchStartPos, glm::vec2(10, 10));
    EXPECT_EQ(fired, std::vector<std::string>{"right"});
}
