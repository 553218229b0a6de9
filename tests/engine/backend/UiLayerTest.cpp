#include "engine/backend/sdl/UiLayer.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr glm::ivec2 Screen{540, 960};

UiBatch::Quad Box(glm::vec2 at, glm::vec2 size, Color color = Color(0.1f, 0.2f, 0.4f, 0.6f)) {
    UiBatch::Quad q;
    q.corners = {at, at + glm::vec2(size.x, 0), at + size, at + glm::vec2(0, size.y)};
    q.halfSize = size * 0.5f;
    q.color = color;
    q.shape = UiBatch::Shape::Rounded;
    q.radius = 20;
    return q;
}

// Plans `frames` frames in which the quads marked as moving change colour every frame.
struct Frames {
    std::vector<UiBatch::Quad> quads;
    std::vector<bool> moving;
    int redraws = 0;

    void Play(UiLayer& layer, int frames, glm::ivec2 screen = Screen, bool invalidate = false) {
        for (int f = 0; f < frames; ++f) {
            std::vector<UiBatch::Quad> now = quads;
            for (std::size_t i = 0; i < now.size(); ++i)
                if (moving[i]) now[i].color.r = static_cast<float>(f % 7) / 7.0f;
            layer.Plan(now, screen, invalidate && f == 0);
            redraws += layer.Redraw() ? 1 : 0;
        }
    }
    std::string InLayer(const UiLayer& layer) const {
        std::string s;
        for (std::size_t i = 0; i < quads.size(); ++i) s += layer.InLayer(i) ? 'L' : '-';
        return s;
    }
};

// Which quads are laid from the layer once everything has had time to settle: those that
// stay the same, unless something drawn every frame lies under them.
TEST(UiLayer, HoldsWhatStaysTheSameAndNothingOverWhatChanges) {
    struct Case {
        const char* name;
        std::vector<UiBatch::Quad> quads;
        std::vector<bool> moving;
        const char* inLayer;
    };
    const Case cases[] = {
        {"panels that stay", {Box({0, 0}, {400, 400}), Box({100, 100}, {400, 400})}, {false, false}, "LL"},
        {"a panel over one that moves is drawn every frame",
         {Box({0, 0}, {300, 300}), Box({100, 100}, {300, 300})},
         {true, false},
         "--"},
        {"one that moves over panels leaves them in the layer",
         {Box({0, 0}, {400, 400}), Box({0, 500}, {400, 400}), Box({100, 100}, {50, 50})},
         {false, false, true},
         "LL-"},
        {"a panel beside one that moves stays in the layer",
         {Box({0, 0}, {200, 200}), Box({300, 0}, {200, 200}), Box({0, 500}, {520, 440})},
         {true, false, false},
         "-LL"},
        {"a panel over one drawn every frame because it covers a moving one is drawn too",
         {Box({0, 0}, {100, 100}), Box({50, 50}, {200, 200}), Box({200, 200}, {200, 200}),
          Box({0, 450}, {540, 510})},
         {true, false, false, false},
         "---L"},
        {"off the screen counts for nothing",
         {Box({-900, -900}, {100, 100}), Box({0, 0}, {540, 500})},
         {true, false},
         "-L"},
        {"a few counters are not worth a picture the size of the screen",
         {Box({0, 0}, {100, 60}), Box({0, 100}, {100, 60}), Box({400, 900}, {100, 60})},
         {false, false, false},
         "---"},
        {"a layer that would cost more to lay than its quads is not used",
         {Box({0, 0}, {8, 8}), Box({40, 0}, {8, 8})},
         {false, false},
         "--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiLayer layer;
        Frames run{c.quads, c.moving};
        run.Play(layer, UiLayer::StableFrames - 1);
        EXPECT_EQ(run.InLayer(layer), std::string(c.quads.size(), '-')) << "nothing before it has settled";
        run.Play(layer, UiLayer::StableFrames);
        EXPECT_EQ(run.InLayer(layer), c.inLayer);
        const bool used = std::string(c.inLayer).find('L') != std::string::npos;
        EXPECT_EQ(layer.Used(), used);
        EXPECT_EQ(run.redraws, used ? 1 : 0) << "the layer is drawn once while it stays";
    }
}

// The layer is drawn again when one of its quads changes, when it leaves the layer and comes
// back, when the target's size changes and when its textures may have; never otherwise.
TEST(UiLayer, IsDrawnAgainOnlyWhenWhatItHoldsChanges) {
    UiLayer layer;
    Frames run{{Box({0, 0}, {540, 500}), Box({0, 520}, {540, 400})}, {false, false}};
    run.Play(layer, 2 * UiLayer::StableFrames);
    ASSERT_EQ(run.redraws, 1);

    run.quads[1].color.g = 0.9f;  // changed once: out of the layer (drawn again without it)
    run.Play(layer, 1);
    EXPECT_EQ(run.InLayer(layer), "L-");
    EXPECT_EQ(run.redraws, 2);
    run.Play(layer, UiLayer::StableFrames);  // and back in once it has settled
    EXPECT_EQ(run.InLayer(layer), "LL");
    EXPECT_EQ(run.redraws, 3);

    run.Play(layer, 5, {600, 960});
    EXPECT_EQ(run.redraws, 4) << "another size";
    run.Play(layer, 5, {600, 960}, true);
    EXPECT_EQ(run.redraws, 5) << "textures sent again";
    EXPECT_TRUE(layer.Used());
}

// A picture given up within moments of being drawn did not pay for itself: each such loss
// doubles how long the quads must stay the same before the next one (up to a limit), what the
// held picture has stays in it meanwhile, and a picture kept as long as it was waited for makes
// the wait short again.
TEST(UiLayer, WaitsLongerAfterAPictureThatDidNotLast) {
    UiLayer layer;
    Frames run{{Box({0, 0}, {540, 500}), Box({0, 520}, {540, 400})}, {false, false}};
    run.Play(layer, UiLayer::StableFrames + 1);
    ASSERT_EQ(run.InLayer(layer), "LL");
    ASSERT_EQ(layer.FramesToJoin(), UiLayer::StableFrames);

    int wait = UiLayer::StableFrames;
    for (int loss = 1; loss <= 6; ++loss) {
        SCOPED_TRACE(loss);
        run.quads[1].color.g = 0.1f * static_cast<float>(loss);  // changed two frames after it joined
        run.Play(layer, 1);
        wait = std::min(2 * wait, UiLayer::MaxStableFrames);
        EXPECT_EQ(layer.FramesToJoin(), wait);
        EXPECT_EQ(run.InLayer(layer), "L-") << "the quad that stayed is still laid";
        run.Play(layer, wait - 2);
        EXPECT_EQ(run.InLayer(layer), "L-") << "not back before the longer wait";
        run.Play(layer, 1);
        EXPECT_EQ(run.InLayer(layer), "LL");
        run.Play(layer, 1);
    }
    EXPECT_EQ(wait, UiLayer::MaxStableFrames);
    const int redraws = run.redraws;
    run.Play(layer, UiLayer::MaxStableFrames);
    EXPECT_EQ(layer.FramesToJoin(), UiLayer::StableFrames) << "a picture kept resets the wait";
    EXPECT_EQ(run.redraws, redraws);

    run.Play(layer, 3, {600, 960}, true);  // drawn again for its size and textures: no loss
    EXPECT_EQ(layer.FramesToJoin(), UiLayer::StableFrames);
}

// The squares the layer is laid in cover every pixel of its quads, never overlap (a pixel
// laid twice would be blended twice) and stay on the screen.
TEST(UiLayer, SpansCoverItsQuadsOnceAndStayOnTheScreen) {
    const glm::ivec2 screen{500, 700};  // not a multiple of the squares' side
    UiLayer layer;
    Frames run{{Box({-50, -50}, {200, 120}), Box({150, 200}, {333, 480}), Box({30, 500}, {90, 90}),
                Box({150, 200}, {333, 480}, Color(0.9f, 0.9f, 0.9f, 0.3f)), Box({10, 10}, {20, 20})},
               {false, false, false, false, true}};
    run.Play(layer, UiLayer::StableFrames + 1, screen);
    ASSERT_TRUE(layer.Used());
    std::vector<int> laid(static_cast<std::size_t>(screen.x * screen.y), 0);
    for (const glm::ivec4& s : layer.Spans()) {
        ASSERT_GE(s.x, 0);
        ASSERT_GE(s.y, 0);
        ASSERT_LE(s.x + s.z, screen.x);
        ASSERT_LE(s.y + s.w, screen.y);
        for (int y = s.y; y < s.y + s.w; ++y)
            for (int x = s.x; x < s.x + s.z; ++x) ++laid[static_cast<std::size_t>(y * screen.x + x)];
    }
    int twice = 0, missed = 0;
    for (int v : laid) twice += v > 1 ? 1 : 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const UiBatch::Quad& q = run.quads[i];
        for (int y = std::max(0, static_cast<int>(q.corners[0].y));
             y < std::min(screen.y, static_cast<int>(q.corners[2].y)); ++y)
            for (int x = std::max(0, static_cast<int>(q.corners[0].x));
                 x < std::min(screen.x, static_cast<int>(q.corners[2].x)); ++x)
                missed += laid[static_cast<std::size_t>(y * screen.x + x)] == 0 ? 1 : 0;
    }
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(missed, 0);
}

}  // namespace
}  // namespace engine
