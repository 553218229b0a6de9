/*
 * Checks what RenderQueue::Gather takes from a scene: the camera and light it picks, the renderers
 * it leaves out, the order of opaque and blended draws, and the corners it works out for sprites.
 * The fixture owns a small world and the assets its objects share. A test places objects through
 * the Add helpers, adjusts them through the returned references, calls Gather once and then reads
 * the queue's fields. Gather has to come last, because the tests expect the queue to show the
 * scene as it stood at that call.
 */
#include "engine/render/RenderQueue.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

// GoogleTest builds a new fixture for each test, so a test may change a shared asset, such as the
// sprite's pivot, without touching the next one.
class RenderQueueTest : public ::testing::Test {
protected:
    RenderQueueTest() {
        cube = MeshBuilder().Box({1, 1, 1}, colors::White).Build("cube");
        solid = Material::Create("solid", colors::White);
        glass = Material::Create("glass", Color(1, 1, 1, 0.5f), Material::Shading::Transparent);
        dot = std::make_shared<Sprite>();
        dot->texture = Texture::Create("dot", 50, 100);
        dot->pixelsPerUnit = 100.0f;  // half a unit wide, one unit tall
    }
    // From the default place the camera looks along +z, so the depth of a point is its z plus 10.
    Camera& AddCamera(glm::vec3 at = {0, 0, -10}) {
        auto& o = world.Scene().CreateObject("camera");
        o.GetTransform().SetLocalPosition(at);
        return o.AddComponent<Camera>();
    }
    // The returned reference lets a test spoil just this renderer: switch it off, deactivate its
    // object, take its mesh away or mirror it.
    MeshRenderer& AddMesh(const char* name, glm::vec3 at, std::shared_ptr<Material> m) {
        auto& o = world.Scene().CreateObject(name);
        o.GetTransform().SetLocalPosition(at);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = cube;
        r.material = std::move(m);
        return r;
    }
    SpriteRenderer& AddSprite(glm::vec3 at, int order = 0) {
        auto& o = world.Scene().CreateObject("sprite");
        o.GetTransform().SetLocalPosition(at);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.sprite = dot;
        r.sortingOrder = order;
        return r;
    }
    void Gather() { queue.Gather(world.Scene(), {540, 960}); }

    // Declared before the queue and so destroyed after it: the queue's raw pointers to camera and
    // light do not outlive the objects they point at.
    tovira::testing::TestWorld world;
    std::shared_ptr<Mesh> cube;
    std::shared_ptr<Material> solid, glass;
    std::shared_ptr<Sprite> dot;
    RenderQueue queue;
};

// The rock could be drawn in itself, so an empty opaque list can only come from the lack of a
// camera.
TEST_F(RenderQueueTest, WithoutAnActiveCameraNothingOfTheWorldIsDrawn) {
    AddMesh("rock", {0, 0, 0}, solid);
    AddCamera().Owner().SetActive(false);
    Gather();
    EXPECT_EQ(queue.camera, nullptr);
    EXPECT_TRUE(queue.opaque.empty());
}

// The first camera is switched off as a component, where the test above deactivates the whole
// object. Both must rule a camera out, so the one created second is chosen.
TEST_F(RenderQueueTest, DrawsThroughTheFirstActiveCameraAndLight) {
    AddCamera({0, 0, -5}).SetEnabled(false);
    Camera& second = AddCamera({0, 2, -8});
    auto& sun = world.Scene().CreateObject("sun");
    // A quarter turn about x takes the forward axis from +z to straight down. The queue keeps the
    // direction towards the light, the reverse of the way it shines, hence (0, 1, 0) below.
    sun.GetTransform().SetLocalEulerAngles({90, 0, 0});  // shining straight down
    sun.AddComponent<Light>();
    Gather();
    EXPECT_EQ(queue.camera, &second);
    EXPECT_EQ(queue.cameraPosition, glm::vec3(0, 2, -8));
    ASSERT_NE(queue.light, nullptr);
    EXPECT_NEAR(glm::distance(queue.toLight, glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
}

// Six renderers go in and two come out. Four are dropped, each for its own reason: component
// disabled, object inactive, no mesh, and a material with zero alpha.
TEST_F(RenderQueueTest, HiddenRenderersAreLeftOutAndTransparentOnesBlended) {
    AddCamera();
    AddMesh("shown", {0, 0, 0}, solid);
    AddMesh("off", {0, 0, 0}, solid).SetEnabled(false);
    AddMesh("inactive", {0, 0, 0}, solid).Owner().SetActive(false);
    // Clears this renderer's pointer only; the fixture and the other renderers still share the
    // cube.
    AddMesh("noMesh", {0, 0, 0}, solid).mesh.reset();
    AddMesh("glass", {0, 0, 0}, glass);
    AddMesh("invisible", {0, 0, 0},
            Material::Create("gone", Color(1, 1, 1, 0), Material::Shading::Transparent));
    Gather();
    ASSERT_EQ(queue.opaque.size(), 1u);
    EXPECT_EQ(queue.opaque[0].material, solid.get());
    ASSERT_EQ(queue.blendedMeshes.size(), 1u);
    EXPECT_EQ(queue.blendedMeshes[0].material, glass.get());
}

// In creation order the materials run solid, other, solid, solid, which makes two changes. Grouped
// by material there is just one, whichever group comes first.
TEST_F(RenderQueueTest, OpaqueMeshesOfOneMaterialAndMeshComeTogether) {
    AddCamera();
    auto other = Material::Create("other", colors::Red);
    AddMesh("a", {0, 0, 0}, solid);
    AddMesh("b", {1, 0, 0}, other);
    AddMesh("c", {2, 0, 0}, solid);
    // A negative scale on one axis turns the triangles' winding round, so the draw has to carry a
    // flag for it. The material is still the solid one, so this mesh must not add a material
    // change.
    AddMesh("mirrored", {3, 0, 0}, solid).GetTransform().SetLocalScale({-1, 1, 1});
    Gather();
    ASSERT_EQ(queue.opaque.size(), 4u);
    int changes = 0;
    for (std::size_t i = 1; i < queue.opaque.size(); ++i)
        changes += queue.opaque[i].material != queue.opaque[i - 1].material;
    EXPECT_EQ(changes, 1);
    int mirrored = 0;
    for (const auto& d : queue.opaque) mirrored += d.mirrored;
    EXPECT_EQ(mirrored, 1);
}

// The expected order is the glass at 30, the sprite at 15, then the three at 10 by sortingOrder:
// 1, 1, 2. The two with equal depth and equal order keep the order they were created in, so the
// result is the same from frame to frame.
TEST_F(RenderQueueTest, BlendedThingsGoFromFarToNearAndByOrderAtOneDepth) {
    AddCamera({0, 0, -10});
    AddSprite({0, 0, 0}, 2);              // depth 10, drawn last of the three at 10
    AddMesh("glass", {0, 0, 20}, glass);  // depth 30
    AddSprite({0, 1, 0}, 1);              // depth 10
    AddSprite({0, 0, 5});                 // depth 15
    AddSprite({2, 0, 0}, 1);              // depth 10, after its twin in creation order
    Gather();
    ASSERT_EQ(queue.blended.size(), 5u);
    EXPECT_EQ(queue.blended[0].kind, RenderQueue::Blended::Kind::Mesh);
    std::vector<glm::vec3> order;
    // Entry 0 is the mesh. The index of a blended entry counts within the list of its own kind, so
    // only the entries after it may be looked up in queue.sprites.
    for (std::size_t i = 1; i < 5; ++i) {
        const auto& d = queue.sprites[queue.blended[i].index];
        // Halfway between opposite corners lies the sprite's centre, which tells the four sprites
        // apart by where they were placed.
        order.push_back((d.corners[0] + d.corners[2]) * 0.5f);
    }
    EXPECT_NEAR(order[0].z, 5.0f, 1e-4f);
    EXPECT_NEAR(order[1].y, 1.0f, 1e-4f);
    EXPECT_NEAR(order[2].x, 2.0f, 1e-4f);
    EXPECT_NEAR(order[3].x, 0.0f, 1e-4f);
    EXPECT_NEAR(order[3].y, 0.0f, 1e-4f);
}

// Corners run round the quad: 0 to 1 is the width along the camera's right, 0 to 3 the height
// along its up, and 2 is opposite 0.
TEST_F(RenderQueueTest, BillboardsFaceTheCameraAtTheirSizeAroundThePivot) {
    Camera& cam = AddCamera({0, 0, -10});
    // Turned away from the world axes, so that a sprite merely aligned with world x would fail the
    // width check.
    cam.GetTransform().SetLocalEulerAngles({0, 30, 0});
    auto& s = AddSprite({3, 1, 4});
    s.GetTransform().SetLocalScale({2, 3, 1});
    s.GetTransform().SetLocalEulerAngles({0, 0, 45});  // ignored by a billboard
    dot->pivot = {0.5f, 0.0f};
    Gather();
    ASSERT_EQ(queue.sprites.size(), 1u);
    const auto& c = queue.sprites[0].corners;
    const glm::vec3 right = cam.GetTransform().Right(), up = cam.GetTransform().Up();
    EXPECT_NEAR(glm::distance(c[1] - c[0], right * 1.0f), 0.0f, 1e-4f);  // 0.5 units × 2
    EXPECT_NEAR(glm::distance(c[3] - c[0], up * 3.0f), 0.0f, 1e-4f);     // 1 unit × 3
    EXPECT_NEAR(glm::distance((c[0] + c[1]) * 0.5f, glm::vec3(3, 1, 4)), 0.0f,
                1e-4f);  // pivot at the bottom middle
}

// The quarter turn about x lays the object's xy plane into world xz, so every corner has y = 0.
TEST_F(RenderQueueTest, FlatSpritesLieInTheirObjectsPlane) {
    AddCamera();
    auto& s = AddSprite({0, 0, 0});
    s.facing = SpriteRenderer::Facing::Plane;
    s.GetTransform().SetLocalEulerAngles({90, 0, 0});  // flat on the water
    Gather();
    const auto& c = queue.sprites[0].corners;
    for (const auto& p : c) EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    // The diagonal of a 0.5 by 1 sprite is about 1.118. This shows the quad was turned and not
    // squashed flat, which would also give y = 0.
    EXPECT_NEAR(glm::distance(c[0], c[2]), glm::length(glm::vec2(0.5f, 1.0f)), 1e-5f);
}

}  // namespace
}  // namespace engine
