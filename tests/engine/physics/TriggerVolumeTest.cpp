/*
 * Checks the shape a TriggerVolume has in the world once scale, rotation and parents are applied.
 * The table-driven test sets a box and a sphere side by side and lets a single step decide whether
 * both hear of a contact. The other test reads the computed shape directly, without a step.
 */
#include "engine/physics/TriggerVolume.h"

#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"
#include "tests/support/TestWorld.h"

using engine::PhysicsWorld;
using engine::TriggerVolume;
using tovira::testing::TestWorld;

namespace {

// Counts instead of setting a flag, so a contact reported twice to the same side would fail too.
struct Counter : engine::Component {
    int contacts = 0;
    void OnTrigger(engine::SceneObject&) override { ++contacts; }
};

struct ShapeCase {
    const char* name;
    glm::vec3 boxSize, boxScale, boxEuler;
    float radius;
    glm::vec3 sphereScale, spherePosition;
    bool overlap;
};
// Makes GoogleTest show the case's name instead of dumping the bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// A box of the given size at the origin and a sphere near it; one step decides.
class SphereAgainstBox : public ::testing::TestWithParam<ShapeCase> {};

// Neither object has a body, so the contact must come from the shapes alone. Both sides are
// checked, as each gets its own report.
TEST_P(SphereAgainstBox, OverlapFollowsTheShapesInWorldSpace) {
    const ShapeCase& c = GetParam();
    TestWorld world;
    world.Scene().AddSystem<PhysicsWorld>();
    auto& box = world.Scene().CreateObject("box");
    box.GetTransform().SetLocalScale(c.boxScale);
    box.GetTransform().SetLocalEulerAngles(c.boxEuler);
    box.AddComponent<TriggerVolume>().SetBox({}, c.boxSize);
    auto& boxCount = box.AddComponent<Counter>();
    auto& sphere = world.Scene().CreateObject("sphere");
    sphere.GetTransform().SetLocalPosition(c.spherePosition);
    sphere.GetTransform().SetLocalScale(c.sphereScale);
    sphere.AddComponent<TriggerVolume>().SetSphere({}, c.radius);
    auto& sphereCount = sphere.AddComponent<Counter>();

    world.Step(1, 0.02);
    EXPECT_EQ(boxCount.contacts, c.overlap ? 1 : 0);
    EXPECT_EQ(sphereCount.contacts, c.overlap ? 1 : 0);
}

// The neutral scale and the neutral rotation, for cases that leave one of them out.
const glm::vec3 One{1.0f}, Zero{0.0f};

INSTANTIATE_TEST_SUITE_P(
    Physics, SphereAgainstBox,
    ::testing::Values(
        ShapeCase{"Inside", {2, 2, 2}, One, Zero, 0.5f, One, {0, 0, 0}, true},
        ShapeCase{"ThroughAFace", {2, 2, 2}, One, Zero, 0.5f, One, {1.4f, 0, 0}, true},
        ShapeCase{"ClearOfAFace", {2, 2, 2}, One, Zero, 0.5f, One, {1.6f, 0, 0}, false},
        ShapeCase{"OverAnEdge", {2, 2, 2}, One, Zero, 0.5f, One, {1.3f, 1.3f, 0}, true},
        // Bounding boxes overlap here; the sphere does not reach the edge.
        ShapeCase{"OffAnEdge", {2, 2, 2}, One, Zero, 0.5f, One, {1.4f, 1.4f, 0}, false},
        ShapeCase{"OffACorner", {2, 2, 2}, One, Zero, 0.5f, One, {1.3f, 1.3f, 1.3f}, false},
        ShapeCase{"ScaledSphereReaches", {2, 2, 2}, One, Zero, 0.5f, {1, 2, 1}, {1.8f, 0, 0}, true},
        ShapeCase{"ScaledBoxReaches", {2, 2, 2}, {3, 1, 1}, Zero, 0.5f, One, {3.3f, 0, 0}, true},
        ShapeCase{"LongBoxTurnedToTheCourse", {4, 1, 1}, One, {0, 90, 0}, 0.5f, One, {0, 0, 2.3f}, true},
        ShapeCase{
            "LongBoxTurnedAwayFromTheSide", {4, 1, 1}, One, {0, 90, 0}, 0.5f, One, {2.3f, 0, 0}, false}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(TriggerVolume, ShapeFollowsParentCentreAndScale) {
    TestWorld world;
    world.Scene().AddSystem<PhysicsWorld>();
    auto& course = world.Scene().CreateObject("course");
    course.GetTransform().SetLocalPosition({0, 0, 50});
    course.GetTransform().SetLocalScale({2, 2, 2});
    auto& rock = world.Scene().CreateObject("rock", &course.GetTransform());
    rock.GetTransform().SetLocalPosition({1, 0, 0});
    auto& volume = rock.AddComponent<TriggerVolume>().SetBox({0, 0.5f, 0}, {1, 1, 1});
    const auto box = volume.ComputeWorldShape();
    // The parent's scale applies to the offsets as well: x is 1 * 2, y is 0.5 * 2 and z is the
    // parent's 50. The half size 0.5 doubles to 1, which gives the corners below.
    EXPECT_EQ(box.centre, glm::vec3(2, 1, 50));
    EXPECT_EQ(box.min, glm::vec3(1, 0, 49));
    EXPECT_EQ(box.max, glm::vec3(3, 2, 51));
    // Replaces the box on the same volume; the next computed shape is a sphere of radius 0.5 * 2.
    volume.SetSphere({}, 0.5f);
    EXPECT_EQ(volume.ComputeWorldShape().radius, 1.0f);
}

}  // namespace
