/*
 * Checks how a PhysicsBody turns pushes, drag and gravity into motion over fixed steps. The tests
 * set bodies up through one helper, run a known number of steps in a fresh TestWorld and compare
 * speed and position with values worked out by hand. The expected distances also pin the order
 * within a step: the speed changes first, then the position moves by the new speed.
 */
#include "engine/physics/PhysicsBody.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "tests/support/TestWorld.h"

using engine::PhysicsBody;
using engine::PhysicsWorld;
using engine::SceneObject;
using tovira::testing::TestWorld;

namespace {

constexpr double Step = 0.02;

class PhysicsBodyTest : public ::testing::Test {
protected:
    // Sets mass, drag and gravity each time, so no expected value rests on a body's defaults.
    PhysicsBody& Body(SceneObject& o, float mass, float drag, bool gravity) {
        auto& body = o.AddComponent<PhysicsBody>();
        body.SetMass(mass);
        body.SetDrag(drag);
        body.SetUseGravity(gravity);
        return body;
    }
    TestWorld world;
    PhysicsWorld& physics = world.Scene().AddSystem<PhysicsWorld>();
};

// Force 100 on mass 2 for one step gives 100 * 0.02 / 2 = 1. The speed is there before any step
// runs, and ten steps then carry the object 0.2 times as far.
TEST_F(PhysicsBodyTest, PushChangesSpeedByForceTimesStepOverMass) {
    struct Case {
        float mass, force, speed;
    };
    for (const Case c : {Case{1, 100, 2}, Case{2, 100, 1}, Case{0.5f, 10, 0.4f}, Case{4, -100, -0.5f}}) {
        SCOPED_TRACE(::testing::Message() << "mass " << c.mass << " force " << c.force);
        auto& o = world.Scene().CreateObject("bomb");
        auto& body = Body(o, c.mass, 0, false);
        body.Push({0, 0, c.force});
        EXPECT_NEAR(body.Velocity().z, c.speed, 1e-5f);
        world.Step(10, Step);
        EXPECT_NEAR(body.Velocity().z, c.speed, 1e-5f);  // once only
        EXPECT_NEAR(o.GetTransform().Position().z, c.speed * 0.2f, 1e-4f);
        EXPECT_EQ(o.GetTransform().Position().x, 0.0f);
        engine::Destroy(o);
    }
}

TEST_F(PhysicsBodyTest, DragSlowsBySameFactorEachStepAndNeverReverses) {
    auto& o = world.Scene().CreateObject("slow");
    auto& body = Body(o, 1, 2, false);
    body.SetVelocity({0, 0, 10});
    world.Step(50, Step);
    // Dividing by 1 + drag * step keeps the sign. Drag 2 gives 1 / 1.04 a step, so 10 falls to
    // about 1.41 after 50 steps.
    const float factor = 1.0f / (1.0f + 2.0f * 0.02f);
    EXPECT_NEAR(body.Velocity().z, 10.0f * std::pow(factor, 50.0f), 1e-3f);
    // Distance is the sum of each step's slowed speed.
    const float distance = 10.0f * 0.02f * factor * (1.0f - std::pow(factor, 50.0f)) / (1.0f - factor);
    EXPECT_NEAR(o.GetTransform().Position().z, distance, 1e-3f);

    // Drag times step is 20 here: subtracting that share would turn 5 into -95, while dividing by
    // 21 keeps it positive.
    auto& stopped = Body(world.Scene().CreateObject("stopped"), 1, 1000, false);
    stopped.SetVelocity({0, 0, 5});
    world.Step(5, Step);
    EXPECT_GT(stopped.Velocity().z, 0.0f);
    EXPECT_LT(stopped.Velocity().z, 0.01f);
}

TEST_F(PhysicsBodyTest, GravityPullsDownOnlyWhenOn) {
    auto& falling = world.Scene().CreateObject("falling");
    auto& floating = world.Scene().CreateObject("floating");
    auto& body = Body(falling, 1, 0, true);
    Body(floating, 1, 0, false);
    world.Step(50, Step);
    EXPECT_NEAR(body.Velocity().y, -9.81f, 1e-3f);
    // After step k the speed is k * 9.81 * 0.02, so the distance sums 1 to 50, which is 1275, and
    // comes to about 5.003. Moving before speeding up would sum to 1225.
    EXPECT_NEAR(falling.GetTransform().Position().y, -9.81f * 0.02f * 0.02f * (50 * 51 / 2), 1e-3f);
    EXPECT_EQ(floating.GetTransform().Position().y, 0.0f);
}

TEST_F(PhysicsBodyTest, MovesInWorldUnitsUnderAScaledParent) {
    auto& course = world.Scene().CreateObject("course");
    course.GetTransform().SetLocalScale({2, 2, 2});
    course.GetTransform().SetLocalPosition({0, 0, 100});
    auto& bomb = world.Scene().CreateObject("bomb", &course.GetTransform());
    Body(bomb, 1, 0, false).SetVelocity({0, 0, 10});
    world.Step(50, Step);
    // Were the velocity taken in the parent's units, its scale of 2 would bring the bomb to 120.
    EXPECT_NEAR(bomb.GetTransform().Position().z, 110.0f, 1e-3f);
}

TEST_F(PhysicsBodyTest, DisabledOrInactiveBodyStaysWhereItIs) {
    auto& a = world.Scene().CreateObject("a");
    auto& b = world.Scene().CreateObject("b");
    auto& bodyA = Body(a, 1, 0, false);
    auto& bodyB = Body(b, 1, 0, false);
    bodyA.SetVelocity({0, 0, 1});
    bodyB.SetVelocity({0, 0, 1});
    bodyA.SetEnabled(false);
    b.SetActive(false);
    world.Step(10, Step);
    EXPECT_EQ(a.GetTransform().Position().z, 0.0f);
    EXPECT_EQ(b.GetTransform().Position().z, 0.0f);
    b.SetActive(true);
    world.Step(10, Step);
    // The velocity outlasts the pause and the inactive time is not made up: only the last ten
    // steps count, 10 * 0.02 * 1.
    EXPECT_NEAR(b.GetTransform().Position().z, 0.2f, 1e-5f);
}

}  // namespace
