/*
 * Checks that MaterialAnimation puts its materials on a mesh renderer in turn, one per changeTime,
 * and keeps its place across deactivation. The materials are compared by pointer, so the renderer
 * must hold the very objects from the list.
 */
#include "game/presentation/MaterialAnimation.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using engine::Material;
using engine::SceneObject;
using tovira::MaterialAnimation;
using tovira::testing::TestWorld;

namespace {

struct MaterialAnimationTest : ::testing::Test {
    TestWorld world;
    SceneObject& object = world.Scene().CreateObject("sign");
    engine::MeshRenderer& renderer = object.AddComponent<engine::MeshRenderer>();
    std::vector<std::shared_ptr<Material>> materials{Material::Create("a", {1, 0, 0, 1}),
                                                     Material::Create("b", {0, 1, 0, 1})};
    // Has to stay below renderer and materials: its initialiser runs Configure, which reads both,
    // and members are initialised in declaration order.
    MaterialAnimation& animation = Configure();

    MaterialAnimation& Configure() {
        auto& a = object.AddComponent<MaterialAnimation>();
        a.meshRenderer = renderer;
        a.materials = materials;
        a.changeTime = 0.5f;
        return a;
    }
};

}  // namespace

// Nothing is assigned until the first step starts the component, so its fields can still be set
// after it is added.
TEST_F(MaterialAnimationTest, CyclesFromItsStartOn) {
    EXPECT_EQ(renderer.material, nullptr);
    world.Step(1);
    EXPECT_EQ(renderer.material, materials[0]);
    world.RunSeconds(0.5);
    EXPECT_EQ(renderer.material, materials[1]);
    world.RunSeconds(0.5);
    EXPECT_EQ(renderer.material, materials[0]);
}

TEST_F(MaterialAnimationTest, ALaterActivationGoesOnFromTheNextMaterial) {
    world.Step(1);  // a, next is b
    object.SetActive(false);
    world.RunSeconds(2);
    EXPECT_EQ(renderer.material, materials[0]);
    // Unlike the first start, reactivation applies the next material at once, without a step, and
    // the 0.5 s interval counts afresh from there.
    object.SetActive(true);
    EXPECT_EQ(renderer.material, materials[1]);
    world.RunSeconds(0.5);
    EXPECT_EQ(renderer.material, materials[0]);
}
