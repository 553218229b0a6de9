// Renders the test scene the way `tovira --screenshot` does and checks that the picture shows
// a world and the texts.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "content/debug/TestScene.h"
#include "engine/backend/sdl/Png.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/TestWorld.h"
#include "tests/window/WindowTestContext.h"

namespace {

using tovira::testing::Picture;

constexpr glm::ivec2 Size{540, 960};

// The right and bottom edges are excluded by the loops over a region, so its area is (x1 - x0) *
// (y1 - y0).
struct Region {
    int x0, y0, x1, y1;  // pixels from the top left
};

// Where a widget lies in the picture.
Region ScreenRegion(const engine::SceneObject& o) {
    // x and y are the rectangle's lower corner, z and w its width and height.
    const glm::vec4 r = o.GetComponent<engine::RectTransform>()->CanvasRect();
    const glm::vec2 lo = engine::Canvas::CanvasToScreen({r.x, r.y});
    const glm::vec2 hi = engine::Canvas::CanvasToScreen({r.x + r.z, r.y + r.w});
    // Screen y grows upwards but picture y grows downwards, so the upper edge hi.y becomes y0. A
    // widget between screen heights 100 and 160 gets y0 = 960 - 160 = 800 and y1 = 960 - 100 =
    // 860.
    return {static_cast<int>(lo.x), Size.y - static_cast<int>(hi.y), static_cast<int>(hi.x),
            Size.y - static_cast<int>(lo.y)};
}

// The region must not be empty, since its area is the divisor. For the sky region used below that
// is 140 * 60 = 8400 pixels.
glm::vec3 Mean(const Picture& p, Region r) {
    glm::dvec3 sum(0.0);
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) sum += glm::dvec3(p.At(x, y));
    return glm::vec3(sum / static_cast<double>((r.x1 - r.x0) * (r.y1 - r.y0)));
}

class Screenshot : public ::testing::Test {
protected:
    // Draws after each step but returns only the last picture; with zero frames it would be an
    // empty one. The world carries on between calls, so a second call continues where the first
    // stopped.
    Picture RenderTestScene(int frames) {
        auto& gl = tovira::testing::WindowTestContext::Get();
        engine::Input::SetScreenSize(glm::vec2(Size));
        Picture p;
        for (int i = 0; i < frames; ++i) {
            world.Step(1);
            p = gl.Render(world.Scene(), Size);
        }
        return p;
    }
    // The result of Find is dereferenced directly, so the name must exist in the scene.
    engine::SceneObject& Object(const char* name) { return *world.Scene().Find(name); }

    tovira::testing::TestWorld world;
};

TEST_F(Screenshot, TestSceneShowsSkySeaAndTexts) {
    TOVIRA_NEED_WINDOW();
    // Set here as well because the scene is built before RenderTestScene gets to set it.
    engine::Input::SetScreenSize(glm::vec2(Size));
    tovira::content::BuildTestScene(world.Scene());
    const Picture shot = RenderTestScene(60);

    const std::filesystem::path out = std::filesystem::path(TOVIRA_WINDOW_TEST_OUT) / "screenshot-test.png";
    std::filesystem::create_directories(out.parent_path());
    std::string error;
    ASSERT_TRUE((engine::Png{shot.width, shot.height, shot.pixels}.Write(out.string(), error))) << error;
    engine::Png back;
    ASSERT_TRUE(engine::Png::Read(out.string(), back, error)) << error;
    // The sizes are checked before the loop, which uses the read picture's length to index both
    // pixel arrays.
    ASSERT_EQ(back.width, Size.x);
    ASSERT_EQ(back.height, Size.y);
    // 997 leaves 1 when divided by 4, so successive samples move through red, green, blue and
    // alpha instead of staying on one channel.
    for (std::size_t i = 0; i < back.pixels.size(); i += 997) {
        if (i % 4 == 3) continue;  // screens are written without alpha
        ASSERT_EQ(back.pixels[i], shot.pixels[i]) << "the PNG differs from the picture at byte " << i;
    }

    std::set<int> colours;
    for (int y = 0; y < Size.y; y += 3)
        for (int x = 0; x < Size.x; x += 3) {
            // Dividing by 8 leaves 0 to 31 per channel, so tiny differences in shade mostly fall
            // together. The three values then pack into one number without overlap: white gives 31
            // * 1024 + 31 * 32 + 31 = 32767.
            const glm::ivec3 c = shot.At(x, y) / 8;
            colours.insert(c.r * 1024 + c.g * 32 + c.b);
        }
    EXPECT_GT(colours.size(), 100u) << "the picture is nearly flat";

    // Sky between the stage caption and the horizon; sea below the box, left of the button.
    const glm::vec3 sky = Mean(shot, {200, 200, 340, 260});
    const glm::vec3 sea = Mean(shot, {10, 650, 120, 780});
    // This is the straight-line distance in RGB: a gap of 24 in all three channels gives about
    // 41.6 and passes.
    EXPECT_GT(glm::distance(sky, sea), 40.0f) << "sky " << sky.r << "," << sky.g << "," << sky.b << " sea "
                                              << sea.r << "," << sea.g << "," << sea.b;
    EXPECT_GT(sky.b, sky.r) << "the sky should be blue";
    EXPECT_GT(sea.b, sea.r) << "the sea should be blue";

    // The captions: their fill colour and their dark outline inside their rectangles.
    const Region stage = ScreenRegion(Object("Stage"));
    // Both rectangles are kept for the second picture, so the same pixels are compared with and
    // without the texts.
    const Region over = ScreenRegion(Object("GameOver"));
    const int stageWhite = shot.Count(stage.x0, stage.y0, stage.x1, stage.y1, {255, 255, 255}, 12);
    const int stageDark = shot.Count(stage.x0, stage.y0, stage.x1, stage.y1, {0, 0, 0}, 90);
    const int overYellow = shot.Count(over.x0, over.y0, over.x1, over.y1, {255, 215, 60}, 20);
    EXPECT_GT(stageWhite, 800) << "STAGE12 is missing";
    EXPECT_GT(stageDark, 300) << "STAGE12 has no outline";
    EXPECT_GT(overYellow, 800) << "the Japanese caption is missing";

    // Without the texts those pixels are gone: they were the texts.
    Object("Stage").GetComponent<engine::Text>()->SetEnabled(false);
    Object("GameOver").GetComponent<engine::Text>()->SetEnabled(false);
    const Picture bare = RenderTestScene(1);
    // A twentieth is allowed rather than none, as the scene behind may hold a few such pixels. A
    // count of 801 with the text allows at most 39 without it.
    EXPECT_LT(bare.Count(stage.x0, stage.y0, stage.x1, stage.y1, {255, 255, 255}, 12), stageWhite / 20);
    EXPECT_LT(bare.Count(over.x0, over.y0, over.x1, over.y1, {255, 215, 60}, 20), overYellow / 20);
}

TEST_F(Screenshot, TheSeaScrollsAndTheButtonAnswersAClick) {
    TOVIRA_NEED_WINDOW();
    engine::Input::SetScreenSize(glm::vec2(Size));
    tovira::content::BuildTestScene(world.Scene());
    const Picture before = RenderTestScene(1);
    const Picture later = RenderTestScene(20);
    const Region sea{10, 650, 120, 780};
    int changed = 0;
    // Each comparison adds 0 or 1. The region has 110 * 130 = 14300 pixels, so more than 4766 of
    // them must differ.
    for (int y = sea.y0; y < sea.y1; ++y)
        for (int x = sea.x0; x < sea.x1; ++x) changed += before.At(x, y) != later.At(x, y);
    EXPECT_GT(changed, (sea.x1 - sea.x0) * (sea.y1 - sea.y0) / 3) << "the sea did not move";

    // A press and release on the button turns the box green.
    const Region button = ScreenRegion(Object("ColourButton"));
    // The pointer is measured from the bottom, so the flip made in ScreenRegion is undone here. A
    // button from y0 = 700 to y1 = 760 is clicked at height 960 - 730 = 230.
    const glm::vec2 at{(button.x0 + button.x1) * 0.5f, Size.y - (button.y0 + button.y1) * 0.5f};
    int frame = 0;
    // Press and release fall in separate frames, and the third frame leaves time for the new
    // colour to show in the returned picture.
    world.BeforeEachFrame([&] {
        if (frame == 0) engine::Input::FeedPointerDown(at);
        if (frame == 1) engine::Input::FeedPointerUp(at);
        ++frame;
    });
    const Picture clicked = RenderTestScene(3);
    // The hook refers to local variables, so it is removed before they go out of scope.
    world.BeforeEachFrame(nullptr);
    auto green = [](const Picture& p) { return p.Count(0, 0, Size.x, Size.y, {60, 170, 100}, 40); };
    // The picture from before the click must have hardly any of this green, otherwise the next
    // check would prove nothing.
    EXPECT_LT(green(later), 200);
    EXPECT_GT(green(clicked), 5000) << "the box did not change colour";
}

}  // namespace
