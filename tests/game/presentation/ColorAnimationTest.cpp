/*
 * Checks how ColorAnimation steps through its colour list and which component it paints. The
 * object is kept inactive while components are added and configured, then activated, which shows a
 * colour at once; further changes come as simulated time runs. The position in the list lives in
 * brinkIndex and survives deactivation.
 */
#include "game/presentation/ColorAnimation.h"

#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using engine::Color;
using engine::SceneObject;
using tovira::ColorAnimation;
using tovira::testing::TestWorld;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};

// The world is declared before the object that refers into it, because members are initialised in
// declaration order.
struct ColorAnimationTest : ::testing::Test {
    TestWorld world;
    SceneObject& object = world.Scene().CreateObject("lamp");

    // Deactivates the object first so that the animation does not begin before its colours and
    // speed are set. The caller adds the target component and activates the object afterwards.
    ColorAnimation& AddAnimation() {
        object.SetActive(false);
        auto& a = object.AddComponent<ColorAnimation>();
        a.color = {kRed, kGreen, kBlue};
        a.speed = 0.5f;
        return a;
    }
};

}  // namespace

// The index moves on before a colour is shown, so activation gives entry 1, green. Blue follows at
// 0.5 s and red at 1.0 s, where the index wraps to 0; a further 0.25 s is too short for a change.
TEST_F(ColorAnimationTest, ShowsTheSecondColourFirstAndCyclesEverySpeedSeconds) {
    object.SetActive(false);
    auto& image = object.AddComponent<engine::Image>();
    AddAnimation();
    object.SetActive(true);
    EXPECT_EQ(image.color, kGreen);
    world.RunSeconds(0.5);
    EXPECT_EQ(image.color, kBlue);
    world.RunSeconds(0.5);
    EXPECT_EQ(image.color, kRed);
    world.RunSeconds(0.25);
    EXPECT_EQ(image.color, kRed);
}

TEST_F(ColorAnimationTest, AnImageIsColouredAndATextBesideItIsNot) {
    object.SetActive(false);
    auto& image = object.AddComponent<engine::Image>();
    auto& text = object.AddComponent<engine::Text>();
    AddAnimation();
    object.SetActive(true);
    world.RunSeconds(0.5);
    EXPECT_EQ(image.color, kBlue);
    EXPECT_EQ(text.color, (Color{1, 1, 1, 1}));
}

// Only one target is painted: a material wins over an image, and an image wins over a text. The
// image therefore keeps its white.
TEST_F(ColorAnimationTest, TheMaterialComesBeforeTheImage) {
    object.SetActive(false);
    auto& mesh = object.AddComponent<engine::MeshRenderer>();
    mesh.material = engine::Material::Create("m", {1, 1, 1, 1});
    auto& image = object.AddComponent<engine::Image>();
    AddAnimation();
    object.SetActive(true);
    EXPECT_EQ(mesh.material->color, kGreen);
    EXPECT_EQ(image.color, (Color{1, 1, 1, 1}));
}

TEST_F(ColorAnimationTest, TheIndexCarriesOverToTheNextActivation) {
    object.SetActive(false);
    auto& text = object.AddComponent<engine::Text>();
    auto& animation = AddAnimation();
    object.SetActive(true);  // green
    world.RunSeconds(0.5);   // blue
    object.SetActive(false);
    // No colour changes while the object is inactive, however long that lasts. Reactivation then
    // moves the index from 2 to 0 and shows red.
    world.RunSeconds(2);
    EXPECT_EQ(text.color, kBlue);
    object.SetActive(true);
    EXPECT_EQ(text.color, kRed);
    EXPECT_EQ(animation.brinkIndex, 0);
}

TEST_F(ColorAnimationTest, OneColourIsShownForEverAndNoTargetMeansNoRoutine) {
    object.SetActive(false);
    auto& image = object.AddComponent<engine::Image>();
    auto& animation = AddAnimation();
    // With a single entry the advanced index wraps straight back to 0, so the same colour is shown
    // again.
    animation.color = {kBlue};
    object.SetActive(true);
    world.RunSeconds(2);
    EXPECT_EQ(image.color, kBlue);

    SceneObject& bare = world.Scene().CreateObject("bare");
    bare.SetActive(false);
    auto& idle = bare.AddComponent<ColorAnimation>();
    idle.color = {kRed, kGreen};
    bare.SetActive(true);
    world.RunSeconds(1);
    // With nothing to paint, activation leaves the index where it was instead of moving it on.
    EXPECT_EQ(idle.brinkIndex, 0);
}
