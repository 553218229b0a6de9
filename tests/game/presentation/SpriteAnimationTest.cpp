/*
 * Drives a sprite flip-book in a simulated world and reads which sprite the renderer shows after
 * each stretch of time. The component is set up on an inactive object, so activation is what
 * starts it. Expected sprites count from the latest activation or enabling, because both start the
 * list over.
 */
#include "game/presentation/SpriteAnimation.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using engine::Sprite;
using tovira::SpriteAnimation;
using tovira::testing::TestWorld;

namespace {

struct SpriteAnimationTest : ::testing::Test {
    TestWorld world;
    SceneObject& object = world.Scene().CreateObject("flipbook");
    engine::SpriteRenderer& renderer = object.AddComponent<engine::SpriteRenderer>();
    std::vector<std::shared_ptr<Sprite>> sprites{std::make_shared<Sprite>(), std::make_shared<Sprite>(),
                                                 std::make_shared<Sprite>()};
    // Comes last because Configure() reads the object, the renderer and the sprites, and members
    // are initialised in declaration order.
    SpriteAnimation& animation = Configure();

    SpriteAnimation& Configure() {
        object.SetActive(false);
        auto& a = object.AddComponent<SpriteAnimation>();
        a.spriteList = sprites;
        a.spriteRenderer = renderer;
        a.oneFrameTime = 0.25f;
        return a;
    }
};

}  // namespace

TEST_F(SpriteAnimationTest, ShowsTheSpritesInTurnAndStartsOverAtEveryActivation) {
    object.SetActive(true);
    EXPECT_EQ(renderer.sprite, sprites[0]);
    world.RunSeconds(0.25);
    EXPECT_EQ(renderer.sprite, sprites[1]);
    world.RunSeconds(0.25);
    EXPECT_EQ(renderer.sprite, sprites[2]);
    world.RunSeconds(0.25);
    EXPECT_EQ(renderer.sprite, sprites[0]);
    // Moves on to sprites[1], so that finding sprites[0] after the reactivation proves a restart.
    world.RunSeconds(0.25);
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_EQ(renderer.sprite, sprites[0]);
    world.RunSeconds(0.25);
    EXPECT_EQ(renderer.sprite, sprites[1]);
}

TEST_F(SpriteAnimationTest, DisablingTheComponentStopsTheFlipBook) {
    object.SetActive(true);
    world.RunSeconds(0.25);
    animation.SetEnabled(false);
    // Two frame times pass; a book still running would have reached sprites[0] by now.
    world.RunSeconds(0.5);
    EXPECT_EQ(renderer.sprite, sprites[1]);
    animation.SetEnabled(true);
    EXPECT_EQ(renderer.sprite, sprites[0]);
}
