/*
 * Checks rotation and parenting arithmetic against results that can be worked out by hand. The
 * angle test needs no scene, while the others link two objects in a TestWorld and compare places,
 * angles or links after a change.
 */
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using tovira::testing::TestWorld;

namespace {
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Transform, EulerAnglesRoundTrip) {
    const glm::vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 315}, {10, 20, 30}, {350, 200, 90}};
    for (const auto& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        const glm::quat q = engine::Transform::FromEuler(e);
        const glm::quat back = engine::Transform::FromEuler(engine::Transform::ToEuler(q));
        // A quaternion and its negative are the same rotation, so the dot product of a correct
        // round trip may be 1 or -1.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f);
    }
    // Angles come back from 0 up to 360, so -45 is read as 315.
    ExpectNear(engine::Transform::ToEuler(engine::Transform::FromEuler({0, 0, -45})), {0, 0, 315});
}

TEST(Transform, WorldFollowsParentAndReparentingCanKeepWorldPlace) {
    TestWorld world;
    auto& parent = world.Scene().CreateObject("p");
    auto& child = world.Scene().CreateObject("c", &parent.GetTransform());
    parent.GetTransform().SetLocalPosition({0, 0, 10});
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    child.GetTransform().SetLocalPosition({0, 0, 1});
    // The parent's 90 degrees about Y turn the child's (0, 0, 1) into (1, 0, 0), and the parent's
    // own (0, 0, 10) is then added.
    ExpectNear(child.GetTransform().Position(), {1, 0, 10});

    child.GetTransform().SetParent(nullptr, /*keepWorld=*/true);
    ExpectNear(child.GetTransform().Position(), {1, 0, 10});
    ExpectNear(child.GetTransform().EulerAngles(), {0, 90, 0});
}

TEST(Transform, ParentInsideOwnSubtreeIsRefused) {
    TestWorld world;
    auto& a = world.Scene().CreateObject("a");
    auto& b = world.Scene().CreateObject("b", &a.GetTransform());
    // Accepting b as the parent of a would close a loop, so the call returns false and both
    // existing links stay as they were.
    EXPECT_FALSE(a.GetTransform().SetParent(&b.GetTransform()));
    EXPECT_EQ(a.GetTransform().Parent(), nullptr);
    EXPECT_EQ(a.GetTransform().Find("b"), &b.GetTransform());
}
