#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

namespace engine {
namespace {

// Looking along +z, +x must be on the right and +y at the top, or the lanes show mirrored.
TEST(Camera, RightIsPlusXAndUpIsPlusYLookingAlongZ) {
    tovira::testing::TestWorld world;
    auto& o = world.Scene().CreateObject("camera");
    o.GetTransform().SetLocalPosition({0, 0, -10});
    auto& camera = o.AddComponent<Camera>();
    const glm::vec2 screen{540, 960};
    const glm::vec3 centre = camera.WorldToScreenPoint({0, 0, 0}, screen);
    const glm::vec3 right = camera.WorldToScreenPoint({1, 0, 0}, screen);
    const glm::vec3 up = camera.WorldToScreenPoint({0, 1, 0}, screen);
    EXPECT_NEAR(centre.x, 270, 1e-3f);
    EXPECT_NEAR(centre.y, 480, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-3f);
    EXPECT_GT(right.x, centre.x);
    EXPECT_NEAR(right.y, centre.y, 1e-3f);
    EXPECT_GT(up.y, centre.y);

    // Turned to look along +x, +z is on the left.
    o.GetTransform().SetLocalPosition({-10, 0, 0});
    o.GetTransform().SetLocalEulerAngles({0, 90, 0});
    EXPECT_LT(camera.WorldToScreenPoint({0, 0, 1}, screen).x, 270.0f);
    EXPECT_GT(camera.WorldToScreenPoint({0, 0, -1}, screen).x, 270.0f);
}

}  // namespace
}  // namespace engine
