/*
 * Runs alpha fades against the different things an object can carry: an image, a canvas group, a
 * text, a sprite renderer or a mesh material. Targets and tween are added while the object is
 * inactive; activation comes next, and then either Run() or playOnAwake starts the fade. The world
 * is stepped by frames or seconds, and the alpha of the target is compared with the share of the
 * fade that has passed.
 */
#include "game/presentation/TweenAlpha.h"

#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using tovira::TweenAlpha;
using tovira::testing::TestWorld;

namespace {

// Components are added to an inactive object so that they are configured before activation.
struct TweenAlphaTest : ::testing::Test {
    // Must stay above the object, whose initialiser creates it in this world's scene.
    TestWorld world;
    SceneObject& object = Inactive("faded");

    SceneObject& Inactive(const char* name) {
        SceneObject& o = world.Scene().CreateObject(name);
        o.SetActive(false);
        return o;
    }
};

}  // namespace

TEST_F(TweenAlphaTest, NegativeArgumentsTakeTheComponentsOwnValues) {
    auto& image = object.AddComponent<engine::Image>();
    auto& fade = object.AddComponent<TweenAlpha>();
    fade.from = 0.8f;
    fade.time = 0.5f;
    object.SetActive(true);
    // The first -1 gives way to from (0.8) and the second to time (0.5 s), while the 0 between
    // them is a real end value.
    fade.Run(-1, 0, -1, 0, 0);
    EXPECT_TRUE(fade.IsBusy());
    EXPECT_FLOAT_EQ(image.color.a, 0.8f);
    // At 60 frames a second, 15 steps are 0.25 s, half of the fade, so alpha is 0.8 * 0.5 = 0.4.
    // The fade lasts 30 frames: it is still busy after the 29th and done on the 30th.
    world.Step(15);
    EXPECT_NEAR(image.color.a, 0.4f, 1e-4f);
    world.Step(14);
    EXPECT_TRUE(fade.IsBusy());
    world.Step(1);
    EXPECT_FLOAT_EQ(image.color.a, 0.0f);
    EXPECT_FALSE(fade.IsBusy());
}

TEST_F(TweenAlphaTest, ACanvasGroupTakesTheFadeAndTheImageKeepsItsColour) {
    auto& group = object.AddComponent<engine::CanvasGroup>();
    auto& image = object.AddComponent<engine::Image>();
    image.color = {0.2f, 0.4f, 0.6f, 1.0f};
    auto& fade = object.AddComponent<TweenAlpha>();
    object.SetActive(true);
    fade.Run(1, 0, 0.2f, 0, 0);
    world.Step(6);
    EXPECT_NEAR(group.alpha, 0.5f, 1e-4f);
    EXPECT_EQ(image.color, (engine::Color{0.2f, 0.4f, 0.6f, 1.0f}));
}

TEST_F(TweenAlphaTest, ATextKeepsTheColourItHadWhenTheFadeStarted) {
    auto& text = object.AddComponent<engine::Text>();
    text.color = {1, 0, 0, 1};
    auto& fade = object.AddComponent<TweenAlpha>();
    object.SetActive(true);
    fade.Run(1, 0, 1, 0, 0);
    world.Step(10);
    text.color = {0, 1, 0, 1};  // someone else recolours it mid-fade
    // Brings the fade to frame 30 of 60, so alpha is 0.5. Red is back because the tween writes the
    // whole colour it remembered, not just the alpha.
    world.Step(20);
    EXPECT_FLOAT_EQ(text.color.r, 1.0f);
    EXPECT_FLOAT_EQ(text.color.g, 0.0f);
    EXPECT_NEAR(text.color.a, 0.5f, 1e-4f);
}

TEST_F(TweenAlphaTest, PlayOnAwakeHoldsTheStartDuringBothDelays) {
    auto& sprite = object.AddComponent<engine::SpriteRenderer>();
    auto& fade = object.AddComponent<TweenAlpha>();
    fade.playOnAwake = true;
    fade.from = 0.0f;
    fade.to = 1.0f;
    fade.time = 0.5f;
    fade.firstDelay = 0.25f;
    fade.delay = 0.25f;
    object.SetActive(true);
    EXPECT_FLOAT_EQ(sprite.color.a, 0.0f);
    // The two delays add up to 0.5 s. The fade itself then takes 0.5 s, so alpha is 0.5 at 0.75 s
    // and 1 at 1 s.
    world.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(sprite.color.a, 0.0f);
    world.RunSeconds(0.25);
    EXPECT_NEAR(sprite.color.a, 0.5f, 1e-3f);
    world.RunSeconds(0.25);
    EXPECT_FLOAT_EQ(sprite.color.a, 1.0f);
    EXPECT_FALSE(fade.IsBusy());
}

TEST_F(TweenAlphaTest, TheMeshMaterialIsFadedAndASpriteRendererBesideItIsNot) {
    auto& mesh = object.AddComponent<engine::MeshRenderer>();
    mesh.material = engine::Material::Create("m", {0.5f, 0.5f, 0.5f, 1.0f});
    auto& sprite = object.AddComponent<engine::SpriteRenderer>();
    auto& fade = object.AddComponent<TweenAlpha>();
    object.SetActive(true);
    // With a mesh renderer present this reference is still empty after activation, so the sprite
    // renderer is no target of the run.
    EXPECT_FALSE(fade.spriteRenderer);
    fade.Run(1, 0, 0.5f, 0, 0);
    world.RunSeconds(0.5);
    EXPECT_EQ(mesh.material->color, (engine::Color{0.5f, 0.5f, 0.5f, 0.0f}));
    EXPECT_FLOAT_EQ(sprite.color.a, 1.0f);
}

TEST_F(TweenAlphaTest, ALoopingFadeStaysBusyAndRunsBackAndForth) {
    auto& image = object.AddComponent<engine::Image>();
    auto& fade = object.AddComponent<TweenAlpha>();
    fade.isLoop = true;
    object.SetActive(true);
    fade.Run(0, 1, 1, 0, 0);
    // One second up to 1, then half a second back down to 0.5. A loop that jumped back to 0 would
    // also show 0.5 here; the next check tells them apart, with 0.25 instead of 0.75.
    world.RunSeconds(1.5);
    EXPECT_NEAR(image.color.a, 0.5f, 1e-3f);
    world.RunSeconds(0.25);
    EXPECT_NEAR(image.color.a, 0.25f, 1e-3f);
    world.RunSeconds(10);
    EXPECT_TRUE(fade.IsBusy());
}

TEST_F(TweenAlphaTest, ReactivationWhileBusyLetsTheFadeGoOnInsteadOfRestarting) {
    auto& image = object.AddComponent<engine::Image>();
    auto& fade = object.AddComponent<TweenAlpha>();
    fade.playOnAwake = true;
    object.SetActive(true);
    world.RunSeconds(0.5);
    object.SetActive(false);
    // Time spent inactive does not count: the fade stays at 0.5 and needs another half second to
    // end.
    world.RunSeconds(1);
    object.SetActive(true);
    EXPECT_NEAR(image.color.a, 0.5f, 1e-3f);
    world.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(image.color.a, 1.0f);
    EXPECT_FALSE(fade.IsBusy());
}
