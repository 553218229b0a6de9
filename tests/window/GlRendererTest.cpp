// The OpenGL renderer, read back pixel by pixel from small pictures.
#include "engine/backend/sdl/GlRenderer.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "tests/support/TestWorld.h"
#include "tests/window/WindowTestContext.h"

namespace {

using engine::Color;
using engine::MeshBuilder;
using tovira::testing::Picture;

// Square, so the view is as wide as it is high and one pixel is the same step on both axes. With
// an even size the centre falls between pixels 31 and 32, so the pixel at 32 lies half a pixel
// right of it and below it.
constexpr glm::ivec2 Small{64, 64};

// Compares channel by channel, and a difference equal to the tolerance still passes. The checks
// give 1 where a colour should arrive unchanged and more where blending, lighting or a curve
// rounds it.
MATCHER_P2(NearColour, expected, tolerance, "") {
    return std::abs(arg.r - expected.r) <= tolerance && std::abs(arg.g - expected.g) <= tolerance &&
           std::abs(arg.b - expected.b) <= tolerance;
}

std::string Show(glm::ivec3 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The scene belongs to the test, but the renderer is fetched from WindowTestContext::Get() at each
// use, so a setting made on it stays in force from one Draw to the next. A test that changes such
// a setting has to put it back.
class GlRendererTest : public ::testing::Test {
protected:
    // Fog and the screen size are static state that outlives a test, so each test starts from fog
    // off and the small screen. The fog test turns fog on for itself.
    GlRendererTest() {
        engine::Environment::fog = false;
        engine::Input::SetScreenSize(glm::vec2(Small));
    }
    // Without rotation the camera looks along +z, so the default place sees whatever stands around
    // the origin. A positive x angle tilts it down, a negative one up. The background is black so
    // that any light in a picture comes from what the test added.
    engine::Camera& AddCamera(glm::vec3 at = {0, 0, -5}, glm::vec3 euler = {0, 0, 0}) {
        auto& o = world.Scene().CreateObject("camera");
        o.GetTransform().SetLocalPosition(at);
        o.GetTransform().SetLocalEulerAngles(euler);
        auto& c = o.AddComponent<engine::Camera>();
        c.backgroundColor = engine::colors::Black;
        return c;
    }
    // Builds a fresh mesh on each call, so a test may edit the vertices of one quad without
    // touching another. The default size more than fills the view from 5 units away, where a 60°
    // view is about 5.8 units high.
    engine::MeshRenderer& AddQuad(glm::vec3 at, std::shared_ptr<engine::Material> m, float size = 20.0f) {
        auto& o = world.Scene().CreateObject("quad");
        o.GetTransform().SetLocalPosition(at);
        o.GetTransform().SetLocalEulerAngles({-90, 0, 0});  // the grid's up turned towards −z, the camera
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.mesh = MeshBuilder().Plane({size, size}, {1, 1}, engine::colors::White).Build("quad");
        r.material = std::move(m);
        return r;
    }
    // The screen size is set before the step, so that what the step lays out already fits the
    // picture about to be rendered. Each call is one step and one rendered frame, which is what
    // lets the tests count uploads per Draw.
    Picture Draw(glm::ivec2 size = Small) {
        engine::Input::SetScreenSize(glm::vec2(size));
        world.Step(1);
        return tovira::testing::WindowTestContext::Get().Render(world.Scene(), size);
    }
    // The counts are those of the latest render, so a check on them has to follow the Draw it is
    // about, before another one replaces them.
    const engine::GlRenderer::Stats& Stats() {
        return tovira::testing::WindowTestContext::Get().Renderer().LastFrame();
    }

    tovira::testing::TestWorld world;
};

TEST_F(GlRendererTest, WithoutASkyTheCameraBackgroundFillsTheScreen) {
    TOVIRA_NEED_WINDOW();
    AddCamera().backgroundColor = engine::Rgb(10, 200, 30);
    EXPECT_THAT(Draw().At(5, 5), NearColour(glm::ivec3(10, 200, 30), 1));
}

TEST_F(GlRendererTest, SkyGoesFromTheHorizonColourUpToTheZenithColour) {
    TOVIRA_NEED_WINDOW();
    // Level at the origin, the camera has the horizon exactly across the middle of the picture,
    // between rows 31 and 32.
    AddCamera({0, 0, 0}, {0, 0, 0});
    auto sky =
        engine::Material::Create("sky", engine::Rgb(255, 0, 0), engine::Material::Shading::SkyGradient);
    // The colour passed to Create is the one at the zenith; the secondary colour is the one at the
    // horizon and below it.
    sky->secondaryColor = engine::Rgb(0, 0, 255);
    engine::Environment::skyMaterial = sky;
    const Picture p = Draw();
    // Row 33 is just under the horizon. The centre of row 0 lies half a pixel inside the view's
    // edge, at about 29.6° rather than 30°: the sine is 0.494, 1 - (1 - 0.494)² = 0.744, and red
    // comes to 190, within the tolerance around 191.
    const glm::ivec3 top = p.At(32, 0), middle = p.At(32, 33), bottom = p.At(32, 63);
    EXPECT_THAT(middle, NearColour(glm::ivec3(0, 0, 255), 40)) << Show(middle);
    EXPECT_THAT(bottom, NearColour(glm::ivec3(0, 0, 255), 1)) << "below the horizon: " << Show(bottom);
    // 30 degrees up, sin 30° = 0.5: an ease-out curve puts it three quarters of the way.
    EXPECT_THAT(top, NearColour(glm::ivec3(191, 0, 64), 4)) << Show(top);
}

// Looking down, every row of the sky lies below the horizon and is left to the clear; tilted
// up, the rows above it are drawn. Either way the picture is the gradient's.
TEST_F(GlRendererTest, SkyRowsBelowTheHorizonShowTheHorizonColour) {
    TOVIRA_NEED_WINDOW();
    auto sky =
        engine::Material::Create("sky", engine::Rgb(255, 0, 0), engine::Material::Shading::SkyGradient);
    sky->secondaryColor = engine::Rgb(0, 0, 255);
    engine::Environment::skyMaterial = sky;
    // The view reaches 30° to either side of its middle, so tilted 60° down even the top row still
    // looks 30° below the horizon.
    auto& camera = AddCamera({0, 0, 0}, {60, 0, 0});
    Picture p = Draw();
    // Two opposite corners and the centre, since a horizon drawn in the wrong place would show at
    // an edge first.
    for (const glm::ivec2 at : {glm::ivec2(0, 0), glm::ivec2(32, 32), glm::ivec2(63, 63)})
        EXPECT_THAT(p.At(at.x, at.y), NearColour(glm::ivec3(0, 0, 255), 1)) << at.x << "," << at.y;
    // The same camera now covers 30° to 90° above the horizon: the top row is almost at the
    // zenith, and the bottom row, at sin 30° = 0.5, should be about three quarters red, far above
    // the 60 asked for.
    camera.Owner().GetTransform().SetLocalEulerAngles({-60, 0, 0});
    p = Draw();
    EXPECT_GT(p.At(32, 0).r, 200) << "high up, near the zenith: " << Show(p.At(32, 0));
    EXPECT_GT(p.At(32, 63).r, 60) << "even the bottom row looks up: " << Show(p.At(32, 63));
}

// The world drawn smaller and scaled up keeps its colours and place; the interface over it
// stays at full resolution, its edges sharp.
TEST_F(GlRendererTest, WorldAtALowerScaleKeepsItsPictureAndTheInterfaceStaysSharp) {
    TOVIRA_NEED_WINDOW();
    AddCamera();
    // The quad is 20 wide around x = -10, so it spans -20 to 0 and its right edge runs down the
    // middle of the picture, at column 54 of 108.
    AddQuad({-10, 0, 5},
            engine::Material::Create("red", engine::Rgb(255, 0, 0), engine::Material::Shading::Unlit));
    auto& canvas = world.Scene().CreateObject("canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& panel = world.Scene().CreateObject("panel", &canvas.GetTransform());
    // A tenth of the canvas's reference size: 30 pixels wide, from x = 78 to the right side.
    panel.AddComponent<engine::RectTransform>().sizeDelta = {300, 2000};
    // The canvas's origin is its middle. The panel spans 390 ± 150, so its left edge is at 240,
    // which is 24 pixels right of column 54 and gives 78.
    panel.GetTransform().SetLocalPosition({390, 0, 0});
    panel.AddComponent<engine::Image>().color = engine::Rgb(0, 255, 0);
    engine::GlRenderer& renderer = tovira::testing::WindowTestContext::Get().Renderer();
    // At 0.3 the world would be 32.4 × 57.6 pixels, so this case also covers a scale that doesn't
    // divide the screen evenly.
    for (const float scale : {1.0f, 0.5f, 0.3f}) {
        renderer.SetWorldScale(scale);
        const Picture p = Draw({108, 192});
        EXPECT_THAT(p.At(5, 96), NearColour(glm::ivec3(255, 0, 0), 1)) << "the quad, at " << scale;
        // Eleven pixels away from the quad's edge at column 54. At scale 0.3 one world pixel
        // covers more than three on the screen, so a check right beside the edge could catch the
        // blur of scaling up.
        EXPECT_THAT(p.At(65, 96), NearColour(glm::ivec3(0, 0, 0), 1)) << "the background, at " << scale;
        EXPECT_THAT(p.At(78, 96), NearColour(glm::ivec3(0, 255, 0), 1)) << "the panel's edge, at " << scale;
        // Columns 77 and 78 are neighbours and both must be pure to within 1. An interface scaled
        // along with the world would mix them.
        EXPECT_THAT(p.At(77, 96), NearColour(glm::ivec3(0, 0, 0), 1)) << "beside the panel, at " << scale;
    }
    // The scale stays set on the renderer, so leaving it at 0.3 would shrink the world in whatever
    // is drawn next.
    renderer.SetWorldScale(1.0f);
}

TEST_F(GlRendererTest, LitFacesTakeTheLightColourTimesIntensityPlusAmbient) {
    TOVIRA_NEED_WINDOW();
    AddCamera();
    engine::Environment::ambientLight = Color(0, 0, 0.25f, 1);
    auto& sun = world.Scene().CreateObject("sun");  // shining along +z, onto the face we see
    auto& light = sun.AddComponent<engine::Light>();
    light.color = Color(1, 0.5f, 0, 1);
    light.intensity = 0.5f;
    // No shading is named here, so this relies on Create's default being the lit one.
    AddQuad({0, 0, 0}, engine::Material::Create("lit", engine::colors::White));
    // The light adds its colour times 0.5: red 1 × 0.5 = 128, green 0.5 × 0.5 = 64 and blue
    // nothing. The ambient term then adds 0.25 of blue, which is 64. The material is white and
    // leaves the sum as it is.
    EXPECT_THAT(Draw().At(32, 32), NearColour(glm::ivec3(128, 64, 64), 2));

    // The face now points away from the light. Its share must stop at zero and not go negative, or
    // it would eat into the ambient blue.
    sun.GetTransform().SetLocalEulerAngles({0, 180, 0});  // from behind: ambient only
    EXPECT_THAT(Draw().At(32, 32), NearColour(glm::ivec3(0, 0, 64), 2));
}

TEST_F(GlRendererTest, FogFollowsExponentialSquaredDistance) {
    TOVIRA_NEED_WINDOW();
    AddCamera({0, 0, -20});
    engine::Environment::fog = true;
    engine::Environment::fogColor = engine::Rgb(0, 0, 255);
    engine::Environment::fogDensity = 0.05f;
    AddQuad({0, 0, 0},
            engine::Material::Create("white", engine::colors::White, engine::Material::Shading::Unlit), 100);
    // The share of the surface's own colour left after fog is exp(-(density × distance)²), here
    // exp(-1) = 0.368.
    const float seen = std::exp(-1.0f);  // (0.05 × 20)² = 1
    // White fades towards blue fog: red and green keep 255 × 0.368 = 94, while blue is 255 in both
    // colours and doesn't change.
    const int w = static_cast<int>(std::lround(255 * seen));
    EXPECT_THAT(Draw().At(32, 32), NearColour(glm::ivec3(w, w, 255), 2));

    // The same scene without fog has to return to full white, which shows that the loss above came
    // from the fog and not from the material.
    engine::Environment::fog = false;
    EXPECT_THAT(Draw().At(32, 32), NearColour(glm::ivec3(255, 255, 255), 1));
}

TEST_F(GlRendererTest, TextureOffsetScrollsAndNewVersionsAreUploadedOnce) {
    TOVIRA_NEED_WINDOW();
    AddCamera({0, 0, -10});
    // Both texels start red; the next line turns the right one green, so the colour on screen
    // tells which texel was sampled.
    auto halves = engine::Texture::Create("halves", 2, 1, engine::colors::Red);
    halves->SetPixel(1, 0, engine::Rgb(0, 255, 0));
    // Nearest keeps the border between the two texels hard, so the pure colours can be expected to
    // within 1.
    halves->filter = engine::Texture::Filter::Nearest;
    halves->wrap = engine::Texture::Wrap::Repeat;
    auto m = engine::Material::Create("tex", engine::colors::White, engine::Material::Shading::Unlit);
    m->texture = halves;
    AddQuad({0, 0, 0}, m, 30);  // wider than the view: the left half of the screen is the left texel

    // Pixel 20 looks at x = -2.1 on a quad spanning -15 to 15, so u is about 0.43, inside the left
    // texel.
    EXPECT_THAT(Draw().At(20, 32), NearColour(glm::ivec3(255, 0, 0), 1));
    EXPECT_EQ(Stats().textureUploads, 1);
    // Half a texture is one texel here, so u moves from 0.43 to 0.93 and the green texel shows.
    // The offset belongs to the material, so the texture itself isn't uploaded again.
    m->mainTextureOffset = {0.5f, 0.0f};
    EXPECT_THAT(Draw().At(20, 32), NearColour(glm::ivec3(0, 255, 0), 1));
    EXPECT_EQ(Stats().textureUploads, 0);

    // With the offset still in place, pixel 20 shows texel (1, 0), the one being changed. Editing
    // pixels doesn't reach the screen by itself: the renderer goes by the version number and keeps
    // using its earlier upload.
    halves->SetPixel(1, 0, engine::Rgb(0, 0, 255));
    EXPECT_THAT(Draw().At(20, 32), NearColour(glm::ivec3(0, 255, 0), 1)) << "changed without a new version";
    ++halves->version;
    EXPECT_THAT(Draw().At(20, 32), NearColour(glm::ivec3(0, 0, 255), 1));
    EXPECT_EQ(Stats().textureUploads, 1);
}

// Each filter as the picture is seen shrunk (a one-texel checkerboard tiled 16 times over
// the view: mipmaps show its grey, a nearest texel shows black or white) and enlarged (two
// texels across the view: filtered, the middle blends them).
TEST_F(GlRendererTest, FiltersAverageWhatIsShrunkAndBlendWhatIsEnlarged) {
    TOVIRA_NEED_WINDOW();
    // The smooth flag says whether the pixel looked at should be a mixture. It serves both the
    // shrunk and the enlarged picture, so NearestMipmap is expected to blend when enlarged too.
    struct Case {
        engine::Texture::Filter filter;
        bool smooth;
    };
    const Case cases[] = {{engine::Texture::Filter::Nearest, false},
                          {engine::Texture::Filter::Linear, true},
                          {engine::Texture::Filter::NearestMipmap, true}};
    // Wide bounds around the middle grey of 128. A pure texel gives 0 or 255 and falls well
    // outside, while the exact blend is left open.
    auto between = [](int v) { return v > 60 && v < 195; };
    AddCamera({0, 0, -10});
    auto far = engine::Material::Create("far", engine::colors::White, engine::Material::Shading::Unlit);
    AddQuad({0, 0, 0}, far, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.filter));
        constexpr int N = 64;
        // New textures are made for every filter, so each filter is in place before its texture is
        // first drawn and no earlier upload can stand in for it.
        auto checks = engine::Texture::Create("checks", N, N);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x)
                checks->SetPixel(x, y, (x + y) % 2 ? engine::colors::White : engine::colors::Black);
        checks->filter = c.filter;
        // Needed for the tiling: at a scale of 16 the coordinates run far past 1. The quad then
        // carries 16 × 64 = 1024 texels over 30 units, or about six texels to each screen pixel.
        checks->wrap = engine::Texture::Wrap::Repeat;
        far->texture = checks;
        far->mainTextureScale = {16.0f, 16.0f};
        const glm::ivec3 shrunk = Draw().At(32, 32);
        EXPECT_EQ(between(shrunk.r), c.smooth) << shrunk.r;

        auto halves = engine::Texture::Create("halves", 2, 1, engine::colors::Red);
        halves->SetPixel(1, 0, engine::Rgb(0, 255, 0));
        halves->filter = c.filter;
        far->texture = halves;
        far->mainTextureScale = {1.0f, 1.0f};
        // Pixel 33 looks at u = 0.51, just right of the border between the texels and about midway
        // between their centres at 0.25 and 0.75. Filtering gives nearly equal red and green,
        // while nearest gives pure green.
        const glm::ivec3 enlarged = Draw().At(33, 32);
        EXPECT_EQ(between(enlarged.r) && between(enlarged.g), c.smooth) << enlarged.r << " " << enlarged.g;
    }
}

TEST_F(GlRendererTest, MeshesAreUploadedOnceAndAgainOnANewVersion) {
    TOVIRA_NEED_WINDOW();
    AddCamera({0, 0, -10});
    // The renderer component is kept so that its mesh can be edited between the draws. At size 2
    // the quad covers x from -1 to 1.
    auto& quad = AddQuad(
        {0, 0, 0}, engine::Material::Create("w", engine::colors::White, engine::Material::Shading::Unlit), 2);
    EXPECT_THAT(Draw().At(32, 32), NearColour(glm::ivec3(255, 255, 255), 1));
    EXPECT_EQ(Stats().meshUploads, 1);
    // Nothing changed since the last frame, so the copy already uploaded must be used again.
    Draw();
    EXPECT_EQ(Stats().meshUploads, 0);
    // The mesh moves to 2..4 in memory only. Until its version changes the renderer draws the
    // uploaded vertices, and the centre stays white.
    for (auto& v : quad.mesh->vertices) v.position.x += 3.0f;  // out from under the centre
    EXPECT_THAT(Draw().At(32, 32), NearColour(glm::ivec3(255, 255, 255), 1));
    ++quad.mesh->version;
    EXPECT_THAT(Draw().At(32, 32), NearColour(glm::ivec3(0, 0, 0), 1));
    EXPECT_EQ(Stats().meshUploads, 1);
}

TEST_F(GlRendererTest, ManyCopiesOfOneMeshAreDrawnTogetherEachInItsPlace) {
    TOVIRA_NEED_WINDOW();
    AddCamera({0, 0, -10});
    auto m = engine::Material::Create("w", engine::colors::White, engine::Material::Shading::Unlit);
    // One mesh and one material shared by all five objects, which is what allows them to go into a
    // common draw call.
    auto mesh = MeshBuilder().Box({0.5f, 0.5f, 0.5f}, engine::colors::White).Build("cube");
    for (int i = 0; i < 5; ++i) {
        auto& o = world.Scene().CreateObject("cube");
        o.GetTransform().SetLocalPosition({-2.0f + i, 0, 0});
        if (i == 3) o.GetTransform().SetLocalScale({-1, 1, 1});  // mirrored: its faces wind the other way
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.mesh = mesh;
        r.material = m;
    }
    const Picture p = Draw();
    // Two calls are allowed and not one, because the mirrored copy has the opposite winding and
    // may need a call of its own.
    EXPECT_LE(Stats().drawCalls, 2);
    // One unit at 10 units away with a 60° view over 64 pixels: about 5.5 pixels apart.
    for (int i = 0; i < 5; ++i) {
        // The view is 2 × 10 × tan 30° = 11.5 units wide at this distance. The first cube, at x =
        // -2, lands at 32 - 11.1, which rounds to 21, and the last at 43. The cubes are under 3
        // pixels wide, so a misplaced copy misses its check.
        const int x =
            static_cast<int>(std::lround(32 + (i - 2) * 64 / (2 * 10 * std::tan(glm::radians(30.0f)))));
        EXPECT_THAT(p.At(x, 32), NearColour(glm::ivec3(255, 255, 255), 1)) << "cube " << i;
    }
    // Well above the row of cubes, so a copy stretched or thrown out of place by a wrong matrix
    // has a chance to show.
    EXPECT_THAT(p.At(32, 10), NearColour(glm::ivec3(0, 0, 0), 1));
}

TEST_F(GlRendererTest, CopiesOutOfViewAreLeftOutButLargeOnesReachingIntoItAreNot) {
    TOVIRA_NEED_WINDOW();
    AddCamera({0, 0, -10});
    auto m = engine::Material::Create("w", engine::colors::White, engine::Material::Shading::Unlit);
    auto cube = MeshBuilder().Box({1, 1, 1}, engine::colors::White).Build("cube");
    // In order: in view, behind the camera, far to the side, and straight ahead but 510 units
    // away. The first is the one expected to be drawn.
    for (glm::vec3 at :
         {glm::vec3(0, 0, 0), glm::vec3(0, 0, -20), glm::vec3(40, 0, 0), glm::vec3(0, 0, 500)}) {
        auto& o = world.Scene().CreateObject("cube");
        o.GetTransform().SetLocalPosition(at);
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.mesh = cube;
        r.material = m;
    }
    // A floor whose middle is behind the camera but which runs out in front of it.
    auto& floor = world.Scene().CreateObject("floor");
    // The floor is 80 long around z = -30, so it runs from -70 to 10 while the camera stands at z
    // = -10. Culling by the middle point alone would drop it, though 20 units of it lie ahead.
    floor.GetTransform().SetLocalPosition({0, -2, -30});
    auto& f = floor.AddComponent<engine::MeshRenderer>();
    f.mesh = MeshBuilder().Plane({10, 80}, {1, 1}, engine::colors::White).Build("floor");
    f.material = engine::Material::Create("floor", engine::Rgb(0, 0, 255), engine::Material::Shading::Unlit);
    const Picture p = Draw();
    // The cube at the origin and the floor; the other three cubes must not be counted.
    EXPECT_EQ(Stats().meshesDrawn, 2);
    EXPECT_THAT(p.At(32, 32), NearColour(glm::ivec3(255, 255, 255), 1));
    // Near the bottom of the picture the view meets the floor, 2 units down, at about 3.6 units
    // ahead. That is well inside the part in front of the camera.
    EXPECT_THAT(p.At(32, 62), NearColour(glm::ivec3(0, 0, 255), 1)) << "the floor was left out";
}

TEST_F(GlRendererTest, BlendedThingsAreDrawnFromFarToNear) {
    TOVIRA_NEED_WINDOW();
    AddCamera({0, 0, -10});
    auto square = std::make_shared<engine::Sprite>();
    square->texture = engine::Texture::Create("white", 8, 8);
    square->pixelsPerUnit = 1.0f;  // eight units wide: covers the view
    // The sprites differ in depth and colour alone; they share one picture, so nothing but their
    // order decides the result.
    auto addSprite = [&](float z, Color c) {
        auto& o = world.Scene().CreateObject("sprite");
        o.GetTransform().SetLocalPosition({0, 0, z});
        auto& s = o.AddComponent<engine::SpriteRenderer>();
        s.sprite = square;
        s.color = c;
    };
    // Made before the far one on purpose: drawn in order of creation, the mix would come out as
    // 64, 0, 128 instead.
    addSprite(0.0f, Color(1, 0, 0, 0.5f));  // near, made first
    addSprite(2.0f, Color(0, 0, 1, 0.5f));  // far
    // Blue over black, then red over that: red dominates.
    EXPECT_THAT(Draw().At(32, 32), NearColour(glm::ivec3(128, 0, 64), 2));
}

TEST_F(GlRendererTest, SpritesAndTransparentMeshesKeepTheirAlphaAndAdditiveAdds) {
    TOVIRA_NEED_WINDOW();
    // A blue background that is neither black nor full, so both a blend with it and a sum on top
    // of it can be told from a plain overwrite.
    AddCamera({0, 0, -10}).backgroundColor = engine::Rgb(0, 0, 100);
    auto glass =
        engine::Material::Create("glass", Color(1, 1, 1, 0.5f), engine::Material::Shading::Transparent);
    AddQuad({-3, 0, 0}, glass, 4);
    auto glow = engine::Material::Create("glow", Color(0.5f, 0, 0, 1), engine::Material::Shading::Additive);
    AddQuad({3, 0, 0}, glow, 4);
    const Picture p = Draw();
    // Half white plus half the background: 128 in red and green, and 128 + 50 = 178 in blue.
    EXPECT_THAT(p.At(14, 32), NearColour(glm::ivec3(128, 128, 178), 2));
    // Additive takes nothing away from what lies beneath: red gains 128 and the background's blue
    // stays at 100.
    EXPECT_THAT(p.At(50, 32), NearColour(glm::ivec3(128, 0, 100), 2));
}

// Adds a canvas to the base fixture but no camera, so the tests expect black wherever no widget
// paints. Ten canvas units make one pixel, which is how the sizes below turn into pixel positions.
class GlRendererUiTest : public GlRendererTest {
protected:
    static constexpr glm::ivec2 Screen{108, 192};  // a tenth of the reference

    GlRendererUiTest() {
        engine::Input::SetScreenSize(glm::vec2(Screen));
        canvas = &world.Scene().CreateObject("canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    // Places a widget by its centre, measured from the middle of its parent with y upwards, while
    // pictures count rows from the top. So y = 500 is 50 pixels above the middle row 96, at row
    // 46. Without a parent it goes straight onto the canvas.
    template <class W = engine::Image>
    W& Add(glm::vec2 at, glm::vec2 size, engine::SceneObject* parent = nullptr) {
        auto& o = world.Scene().CreateObject("widget", &(parent ? parent : canvas)->GetTransform());
        o.AddComponent<engine::RectTransform>().sizeDelta = size;
        o.GetTransform().SetLocalPosition({at, 0});
        return o.AddComponent<W>();
    }
    // The fixed size matters: Draw's default would set a 64 × 64 screen, and none of the positions
    // below would hold.
    Picture DrawUi() { return Draw(Screen); }
    engine::SceneObject* canvas = nullptr;
};

TEST_F(GlRendererUiTest, PanelsAreCutToTheirShape) {
    TOVIRA_NEED_WINDOW();
    auto& rounded = Add({0, 500}, {800, 400});
    rounded.shape = engine::Image::Shape::Rounded;
    rounded.cornerRadius = 150;  // 15 pixels
    rounded.color = engine::Rgb(255, 0, 0);
    auto& circle = Add({0, -500}, {600, 600});
    circle.shape = engine::Image::Shape::Circle;
    circle.color = engine::Rgb(0, 255, 0);
    const Picture p = DrawUi();
    // Rounded: 80 × 40 pixels centred at (54, 46) from the top.
    EXPECT_THAT(p.At(54, 46), NearColour(glm::ivec3(255, 0, 0), 1));
    // One pixel inside the panel's corner at (14, 26). The rounding is centred at (29, 41) and
    // this pixel is about 19 away from it, beyond the radius of 15.
    EXPECT_THAT(p.At(15, 27), NearColour(glm::ivec3(0, 0, 0), 1)) << "the corner is cut";
    EXPECT_THAT(p.At(15, 46), NearColour(glm::ivec3(255, 0, 0), 1)) << "the side is straight";
    // Circle: 60 pixels across centred at (54, 146).
    EXPECT_THAT(p.At(54, 146), NearColour(glm::ivec3(0, 255, 0), 1));
    // Inside the square around the circle but about 37 pixels from its centre, where the radius is
    // 30. The next check lies 27.5 away and is inside.
    EXPECT_THAT(p.At(27, 119), NearColour(glm::ivec3(0, 0, 0), 1));
    EXPECT_THAT(p.At(26, 146), NearColour(glm::ivec3(0, 255, 0), 1));
}

TEST_F(GlRendererUiTest, FillAlphaAndOrderAreKept) {
    TOVIRA_NEED_WINDOW();
    auto& bar = Add({0, 0}, {1000, 200});
    bar.color = engine::Rgb(255, 255, 255);
    // The bar covers columns 4 to 104; half filled, it stops at 54.
    bar.fillAmount = 0.5f;
    auto& faded = Add({0, 600}, {1000, 200});
    faded.color = engine::Rgb(255, 0, 0);
    faded.Owner().AddComponent<engine::CanvasGroup>().alpha = 0.5f;
    auto& cover = Add({0, -600}, {400, 200});  // a later sibling covers the earlier
    cover.color = engine::Rgb(0, 0, 255);
    // Despite its name this one is painted over its parent. At 100 units to the right it covers
    // columns 44 to 84 of the parent's 34 to 74, so column 40 still shows the parent and column 64
    // the child.
    auto& under = Add({0, 0}, {400, 200}, &cover.Owner());
    under.Owner().GetTransform().SetLocalPosition({100, 0, 0});
    under.color = engine::Rgb(0, 255, 0);
    auto& top = world.Scene().CreateObject("top");
    // The higher order puts this whole canvas above the first one, so its badge must hide the
    // middle of the white bar.
    top.AddComponent<engine::Canvas>().sortingOrder = 1;
    auto& over = top.AddComponent<engine::RectTransform>();
    (void)over;
    auto& badge = Add({0, 0}, {100, 100}, &top);
    badge.color = engine::Rgb(255, 255, 0);
    canvas->GetComponent<engine::Canvas>()->sortingOrder = 0;

    const Picture p = DrawUi();
    EXPECT_THAT(p.At(20, 96), NearColour(glm::ivec3(255, 255, 255), 1)) << "the filled left half";
    EXPECT_THAT(p.At(88, 96), NearColour(glm::ivec3(0, 0, 0), 1)) << "the unfilled right half";
    EXPECT_THAT(p.At(54, 96), NearColour(glm::ivec3(255, 255, 0), 1)) << "the higher canvas on top";
    EXPECT_THAT(p.At(20, 36), NearColour(glm::ivec3(128, 0, 0), 2)) << "half opacity";
    EXPECT_THAT(p.At(40, 156), NearColour(glm::ivec3(0, 0, 255), 1));
    EXPECT_THAT(p.At(64, 156), NearColour(glm::ivec3(0, 255, 0), 1)) << "the child over its parent";
}

TEST_F(GlRendererUiTest, TextDrawsInItsColourWithItsOutlineAroundIt) {
    TOVIRA_NEED_WINDOW();
    auto& text = Add<engine::Text>({0, 0}, {1000, 400});
    text.text = "ゲ";
    text.fontSize = 300;  // 30 pixels
    text.color = engine::Rgb(255, 255, 0);
    Picture p = DrawUi();
    // The low tolerance counts the solid inside of the strokes and leaves out most of their
    // softened edges.
    const int fill = p.Count(0, 0, Screen.x, Screen.y, {255, 255, 0}, 10);
    EXPECT_GT(fill, 60);
    // The rectangle covers rows 76 to 116, so rows 0 to 59 must be empty. The wider tolerance
    // catches faint ink as well.
    EXPECT_EQ(p.Count(0, 0, Screen.x, 60, {255, 255, 0}, 60), 0) << "drawn outside its rectangle";

    text.outline = 30;  // 3 pixels
    text.outlineColor = engine::Rgb(255, 0, 255);
    p = DrawUi();
    // Both colours are measured against the fill without an outline, so the check doesn't depend
    // on the exact shape of the glyph. An outline painted over the letter instead of behind it
    // would fail the second one.
    EXPECT_GT(p.Count(0, 0, Screen.x, Screen.y, {255, 0, 255}, 10), fill / 2);
    EXPECT_GT(p.Count(0, 0, Screen.x, Screen.y, {255, 255, 0}, 10), fill / 2)
        << "the outline covers the fill";
}

// The columns and rows (from the top) that hold pixels near `c`: left, top, right, bottom.
glm::ivec4 Extent(const Picture& p, glm::ivec3 c, int tolerance) {
    // Starts as an inside-out box, so the first matching pixel sets all four sides. If nothing
    // matches, right and bottom stay at -1, which is what callers test for. The sides are
    // inclusive: a width is right - left + 1.
    glm::ivec4 e{p.width, p.height, -1, -1};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.Count(x, y, x + 1, y + 1, c, tolerance))
                e = {std::min(e.x, x), std::min(e.y, y), std::max(e.z, x), std::max(e.w, y)};
    return e;
}

TEST_F(GlRendererUiTest, TextIsDrawnWhereItsLayoutPutsIt) {
    TOVIRA_NEED_WINDOW();
    engine::Input::SetScreenSize(glm::vec2(Screen));
    auto& text = Add<engine::Text>({0, 0}, {1000, 1800});
    text.text = "HH HH";
    text.fontSize = 200;  // 20 pixels
    text.color = engine::Rgb(255, 255, 255);
    struct Case {
        engine::Text::Alignment alignment;
        bool left, top;  // where the ink must be
    };
    for (const Case c : {Case{engine::Text::Alignment::UpperLeft, true, true},
                         Case{engine::Text::Alignment::LowerRight, false, false}}) {
        text.alignment = c.alignment;
        const glm::ivec4 ink = Extent(DrawUi(), {255, 255, 255}, 60);
        ASSERT_GE(ink.z, 0) << "nothing drawn";
        // The rectangle is 100 × 180 pixels from (4, 6) to (104, 186), from the top.
        if (c.left)
            EXPECT_LE(ink.x, 4 + 3);
        else
            EXPECT_GE(ink.z, 104 - 3);
        // The vertical margin is larger than the horizontal one, because a line is taller than the
        // capitals in it and leaves room above and below the ink.
        if (c.top)
            EXPECT_LE(ink.y, 6 + 6);
        else
            EXPECT_GE(ink.w, 186 - 6);
        // As wide as the layout's line, give or take the side bearings.
        const auto layout = engine::TextLayout::Build(text);
        ASSERT_EQ(layout.lines.size(), 1u);
        // The layout measures in canvas units, ten to a pixel, while the ink is in pixels.
        EXPECT_NEAR(ink.z - ink.x + 1, layout.lines[0].width / 10, 5);
    }
}

TEST_F(GlRendererUiTest, LongTextsWrapAndWhatDoesNotFitIsCutOff) {
    TOVIRA_NEED_WINDOW();
    // 60 × 60 pixels around the middle: columns 24 to 84 and rows 66 to 126. At 20 pixels a
    // character about three fit on a line, so the text needs far more lines than the rectangle can
    // hold.
    auto& text = Add<engine::Text>({0, 0}, {600, 600});
    text.text = "ゲームオーバー ゲームオーバー ゲームオーバー ゲームオーバー";
    text.fontSize = 200;
    text.color = engine::Rgb(255, 255, 255);
    text.alignment = engine::Text::Alignment::UpperLeft;
    text.verticalOverflow = engine::Text::VerticalOverflow::Overflow;
    const glm::ivec4 all = Extent(DrawUi(), {255, 255, 255}, 60);
    EXPECT_LE(all.z, 54 + 30 + 1) << "a line ran past the rectangle's right edge";
    EXPECT_GT(all.w, 96 + 30 + 10) << "the lines below the rectangle are missing";
    // Wrapping stays as it was; what changes is that lines beyond the bottom edge at row 126 are
    // dropped, which the character counts must reflect too.
    text.verticalOverflow = engine::Text::VerticalOverflow::Truncate;
    const glm::ivec4 cut = Extent(DrawUi(), {255, 255, 255}, 60);
    EXPECT_LE(cut.w, 96 + 30) << "a line below the rectangle was drawn";
    EXPECT_LT(engine::TextLayout::VisibleCharacterCount(text), engine::TextLayout::CharacterCount(text.text));
}

TEST_F(GlRendererUiTest, RichTextSpansTakeTheirColours) {
    TOVIRA_NEED_WINDOW();
    auto& text = Add<engine::Text>({0, 0}, {1000, 400});
    text.text = "<color=#ff0000>HHH</color>HHH";
    text.fontSize = 200;
    text.color = engine::Rgb(0, 0, 255);
    text.richText = true;
    Picture p = DrawUi();
    const glm::ivec4 red = Extent(p, {255, 0, 0}, 40), blue = Extent(p, {0, 0, 255}, 40);
    // Both colours have to be found first. An empty extent has its left side at the picture's
    // width and its right side at -1, so the order check below would pass with nothing drawn.
    ASSERT_GE(red.z, 0);
    ASSERT_GE(blue.z, 0);
    EXPECT_LT(red.z, blue.x) << "the red span comes first";
    text.richText = false;  // the tags are then plain characters, in the text's colour
    p = DrawUi();
    EXPECT_EQ(p.Count(0, 0, Screen.x, Screen.y, {255, 0, 0}, 40), 0);
}

}  // namespace

namespace {

// Once the interface has stayed the same for a while it is laid from a picture drawn once,
// under what still changes every frame: the screen must look as when each quad was drawn.
TEST_F(GlRendererUiTest, AnInterfaceLaidFromItsLayerLooksAsWhenDrawn) {
    TOVIRA_NEED_WINDOW();
    // Neither black nor grey: the translucent panels let it through, so a wrong blend between the
    // layer and the world would show in every channel.
    AddCamera().backgroundColor = engine::Rgb(40, 120, 90);
    auto& card = Add({0, 0}, {900, 1500});
    card.shape = engine::Image::Shape::Rounded;
    card.cornerRadius = 100;
    card.color = engine::Rgb(20, 40, 200, 150);
    auto& over = Add({200, 300}, {500, 500});
    over.shape = engine::Image::Shape::Circle;
    over.color = engine::Rgb(250, 200, 20, 100);
    auto& label = Add<engine::Text>({0, -400}, {1000, 300});
    label.text = "HHH";
    label.fontSize = 200;
    label.color = engine::Rgb(255, 255, 255, 200);
    label.outline = 20;
    auto& blinking = Add({-200, 600}, {300, 300});  // changes every frame, over the card
    // It never changes itself but lies over something that does, so it still has to be painted
    // after the blinking quad or the order would be wrong.
    auto& cover = Add({-200, 650}, {300, 200});     // and one that covers it
    cover.color = engine::Rgb(200, 30, 30, 120);

    const auto frame = [&](int f) {
        blinking.color = f % 2 ? engine::Rgb(255, 0, 255, 180) : engine::Rgb(0, 255, 0, 180);
        return DrawUi();
    };
    // The reference picture. The check after it makes sure that it was really drawn quad by quad,
    // with nothing taken from the layer.
    const Picture drawn = frame(0);
    ASSERT_EQ(Stats().layerQuads, 0);
    Picture laid;
    int redraws = 0;
    // The last frame number is even, like frame 0, so the blinking quad has the same colour in
    // both pictures being compared. Twice the stable count gives the layer time to form and then
    // to be used.
    for (int f = 1; f <= 2 * engine::UiLayer::StableFrames; ++f) {
        laid = frame(f);
        redraws += Stats().layerRedrawn ? 1 : 0;
    }
    EXPECT_GT(Stats().layerQuads, 0);
    // The blinking quad changes in each of these frames, and that must not make the layer be drawn
    // again.
    EXPECT_EQ(redraws, 1);
    int off = 0, worst = 0;
    for (std::size_t i = 0; i < drawn.pixels.size(); ++i) {
        const int d = std::abs(static_cast<int>(drawn.pixels[i]) - static_cast<int>(laid.pixels[i]));
        off += d > 0 ? 1 : 0;
        worst = std::max(worst, d);
    }
    // Colours multiplied by their alpha before they are laid round once more.
    EXPECT_LE(worst, 2);
    // The limit above bounds how far a value may be off, this one how many may be: rounding may
    // touch some values but not shift the whole picture.
    EXPECT_LT(off, static_cast<int>(drawn.pixels.size()) / 4);
}

}  // namespace
