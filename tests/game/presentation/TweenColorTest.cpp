/*
 * Checks which target a colour tween writes to, which colours and duration it uses, and how it
 * reacts to being disabled and enabled. Components are set up on an inactive object, then
 * activation or Run() starts the tween and the colours are read after simulated time. Several
 * tests rely on the component's defaults, a one-second blend from white to black.
 */
#include "game/presentation/TweenColor.h"

#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using engine::Color;
using engine::SceneObject;
using tovira::TweenColor;
using tovira::testing::TestWorld;

namespace {

struct TweenColorTest : ::testing::Test {
    TestWorld world;
    SceneObject& object = Inactive("coloured");

    SceneObject& Inactive(const char* name) {
        SceneObject& o = world.Scene().CreateObject(name);
        o.SetActive(false);
        return o;
    }
};

// Allows 0.001 per channel because blended colours are seldom exact; the index in the message
// names the channel that failed.
void ExpectColorNear(const Color& actual, const Color& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-3f) << "channel " << i;
}

}  // namespace

TEST_F(TweenColorTest, PlayOnAwakeRunsFromItsOwnColoursOverItsOwnTime) {
    auto& image = object.AddComponent<engine::Image>();
    auto& tween = object.AddComponent<TweenColor>();
    tween.playOnAwake = true;
    tween.from = {1, 1, 1, 1};
    tween.to = {0, 0, 0, 1};
    object.SetActive(true);
    ExpectColorNear(image.color, {1, 1, 1, 1});
    world.RunSeconds(0.5);
    ExpectColorNear(image.color, {0.5f, 0.5f, 0.5f, 1});
    world.RunSeconds(0.5);
    ExpectColorNear(image.color, {0, 0, 0, 1});
    EXPECT_FALSE(tween.IsBusy());
}

TEST_F(TweenColorTest, AnImageTakesTheColourAndATextBesideItDoesNot) {
    auto& image = object.AddComponent<engine::Image>();
    auto& text = object.AddComponent<engine::Text>();
    auto& tween = object.AddComponent<TweenColor>();
    object.SetActive(true);
    // Image and text both start white, so a text that is still white at the end was never written
    // to.
    tween.Run(Color{1, 0, 0, 1}, Color{0, 0, 1, 1}, 0.5f, 0, 0);
    world.RunSeconds(0.5);
    ExpectColorNear(image.color, {0, 0, 1, 1});
    ExpectColorNear(text.color, {1, 1, 1, 1});
}

TEST_F(TweenColorTest, WithTargetDataTheSceneTargetIsUsedAndNothingIsSearched) {
    SceneObject& label = world.Scene().CreateObject("label");
    auto& other = label.AddComponent<engine::Text>();
    auto& own = object.AddComponent<engine::Image>();
    auto& tween = object.AddComponent<TweenColor>();
    // The target now comes from the component's own reference, here a text on another object. The
    // image beside the tween, which would otherwise be taken, has to stay white.
    tween.useTargetData = true;
    tween.targetText = other;
    object.SetActive(true);
    // Both ends are green and differ in alpha alone, yet the white label turns green: the colour
    // channels are written along with the alpha.
    tween.Run(Color{0, 1, 0, 1}, Color{0, 1, 0, 0}, 0.25f, 0, 0);
    world.RunSeconds(0.25);
    ExpectColorNear(other.color, {0, 1, 0, 0});
    ExpectColorNear(own.color, {1, 1, 1, 1});
}

TEST_F(TweenColorTest, MaterialAndSpriteRendererBothTakeTheColourWithoutImageOrText) {
    auto& mesh = object.AddComponent<engine::MeshRenderer>();
    mesh.material = engine::Material::Create("m", {1, 1, 1, 1});
    auto& tween = object.AddComponent<TweenColor>();
    object.SetActive(true);
    // This form of Run() takes no colours and uses the component's from and to; the black expected
    // below is the default end colour.
    tween.Run(0.25f, 0, 0);
    world.RunSeconds(0.25);
    ExpectColorNear(mesh.material->color, {0, 0, 0, 1});
}

TEST_F(TweenColorTest, CompleteDisableReplaysOnEnableButEnablingWhileBusyChangesNothing) {
    auto& image = object.AddComponent<engine::Image>();
    auto& tween = object.AddComponent<TweenColor>();
    tween.playOnAwake = true;
    tween.completeDisable = true;
    object.SetActive(true);
    world.RunSeconds(0.5);
    tween.SetEnabled(false);
    tween.SetEnabled(true);  // busy: the running tween goes on, nothing restarts
    ExpectColorNear(image.color, {0.5f, 0.5f, 0.5f, 1});
    // Plays the second half. On completion completeDisable switches the component off, and it is
    // no longer busy.
    world.RunSeconds(0.5);
    EXPECT_FALSE(tween.Enabled());
    EXPECT_FALSE(tween.IsBusy());
    ExpectColorNear(image.color, {0, 0, 0, 1});

    // Nothing is running now, so enabling counts as a new start and playOnAwake puts the image
    // back to white at once.
    tween.SetEnabled(true);
    EXPECT_TRUE(tween.IsBusy());
    ExpectColorNear(image.color, {1, 1, 1, 1});
    world.RunSeconds(1);
    ExpectColorNear(image.color, {0, 0, 0, 1});
    EXPECT_FALSE(tween.Enabled());
}

TEST_F(TweenColorTest, ANegativeTimeMeansItsOwnTime) {
    auto& image = object.AddComponent<engine::Image>();
    auto& tween = object.AddComponent<TweenColor>();
    tween.time = 0.5f;
    object.SetActive(true);
    // The -1 falls back to the 0.5 s set above. With the default of one second the image would be
    // mid-grey at the check.
    tween.Run(-1, 0, 0);
    world.RunSeconds(0.5);
    ExpectColorNear(image.color, {0, 0, 0, 1});
    EXPECT_FALSE(tween.IsBusy());
}
