/*
 * Checks two components that lay out a widget against a canvas rectangle. AlignmentSize turns edge
 * lines, given as fractions of the canvas's half width and half height, into a size and a
 * position, while AlignmentPos sets the height from one such fraction. Both work during a world
 * step, so a test sets the fields, steps once and then reads the widget.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/AlignmentPos.h"
#include "game/screens/AlignmentSize.h"
#include "tests/support/TestWorld.h"

using engine::RectTransform;
using tovira::AlignmentPos;
using tovira::AlignmentSize;
using tovira::testing::TestWorld;

namespace {

// A 1080 × 1920 canvas and a widget on it, 200 × 100 at (30, 40).
struct LayoutComponentsTest : ::testing::Test {
    TestWorld world;
    engine::SceneObject& canvas = world.Scene().CreateObject("canvas");
    // The comma operator adds the Canvas first and then fetches the RectTransform that comes with
    // it, so that a reference can be bound in one initialiser.
    RectTransform& canvasRect =
        (canvas.AddComponent<engine::Canvas>(), *canvas.GetComponent<RectTransform>());
    engine::SceneObject& widget = world.Scene().CreateObject("widget", &canvas.GetTransform());
    RectTransform& rect = widget.AddComponent<RectTransform>();

    LayoutComponentsTest() {
        rect.sizeDelta = {200, 100};
        widget.GetTransform().SetLocalPosition({30, 40, 0});
    }
    glm::vec3 Position() const { return widget.GetTransform().LocalPosition(); }
};

}  // namespace

TEST_F(LayoutComponentsTest, AlignmentSizeFitsTheChosenAxesToTheEdgeLines) {
    struct Case {
        const char* name;
        AlignmentSize::SizeMode mode;
        float left, right, top, bottom;
        glm::vec3 position;
        glm::vec2 size;
    };
    using Mode = AlignmentSize::SizeMode;
    // Half the canvas is 540 × 960. Lines at -1 and 0 span -540 to 0: width 540, centre -270.
    // Lines at -0.5 and 1 span -480 to 960: height 1440, centre 240. With 0.5 and 1 on the same
    // side the width is (0.5 + 1) × 540 = 810, not the distance of 270, and the centre is 405.
    const Case cases[] = {
        {"both axes fill the canvas", Mode::XY_SIZE, -1, 1, 1, -1, {0, 0, 0}, {1080, 1920}},
        {"the width leaves height and y alone", Mode::X_SIZE, -1, 0, 1, -1, {-270, 40, 0}, {540, 100}},
        {"the height leaves width and x alone", Mode::Y_SIZE, -1, 1, 1, -0.5f, {30, 240, 0}, {200, 1440}},
        {"two lines on one side add their magnitudes",
         Mode::XY_SIZE,
         0.5f,
         1,
         1,
         -1,
         {405, 0, 0},
         {810, 1920}},
        {"an unknown mode changes nothing", static_cast<Mode>(7), -1, 1, 1, -1, {30, 40, 0}, {200, 100}},
    };
    for (const Case& c : cases) {
        // Restored for every case, since an axis that a mode leaves alone must show these starting
        // values.
        rect.sizeDelta = {200, 100};
        widget.GetTransform().SetLocalPosition({30, 40, 0});
        auto& fit = widget.AddComponent<AlignmentSize>();
        fit.canvasRect = canvasRect;
        fit.sizeMode = c.mode;
        fit.left = c.left;
        fit.right = c.right;
        fit.top = c.top;
        fit.bottom = c.bottom;
        world.Step();
        EXPECT_EQ(Position(), c.position) << c.name;
        EXPECT_EQ(rect.Size(), c.size) << c.name;
        // Removed, with a frame to finish it, so that the next case has a single AlignmentSize on
        // the widget.
        engine::Destroy(fit);
        world.Step();
    }
}

TEST_F(LayoutComponentsTest, AlignmentSizeFitsOnlyOnceAndNeedsARectangle) {
    auto& fit = widget.AddComponent<AlignmentSize>();
    fit.canvasRect = canvasRect;
    fit.left = -1;
    fit.right = 1;
    fit.top = 1;
    fit.bottom = -1;
    world.Step();
    // A fit repeated on each frame would overwrite this size.
    rect.sizeDelta = {10, 10};
    world.Step();
    EXPECT_EQ(rect.Size(), glm::vec2(10, 10));

    auto& bare = world.Scene().CreateObject("bare", &canvas.GetTransform());
    bare.GetTransform().SetLocalPosition({5, 6, 0});
    // This object has no RectTransform, so the component must leave its position as it is.
    bare.AddComponent<AlignmentSize>().canvasRect = canvasRect;
    world.Step();
    EXPECT_EQ(bare.GetTransform().LocalPosition(), glm::vec3(5, 6, 0));
}

TEST_F(LayoutComponentsTest, AlignmentPosPlacesTheObjectByHalfHeightsOfItsReference) {
    auto& place = widget.AddComponent<AlignmentPos>();
    place.tform = canvasRect;
    place.yrate = -0.5f;
    world.Step();
    // Holds half of the reference's size. The new y is -0.5 × 960 = -480, and x keeps its 30.
    EXPECT_EQ(place.size, glm::vec2(540, 960));
    EXPECT_EQ(Position(), glm::vec3(30, -480, 0));
}
