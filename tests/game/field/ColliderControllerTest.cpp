/*
 * Checks a component that hands trigger contacts to an action given through Setup(). The fixture
 * moves a ship along z at 5 units a second through coins laid on its path. The action adds the
 * name and tag of what it is given to received, which the test compares with the coins it placed.
 */
#include "game/field/ColliderController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerVolume.h"
#include "tests/support/TestWorld.h"

using engine::PhysicsWorld;
using engine::SceneObject;
using engine::TriggerVolume;
using tovira::ColliderController;
using tovira::testing::TestWorld;

namespace {

// A ship's contact volume with its relay, and coins laid ahead of it on the course.
class Relay : public ::testing::Test {
protected:
    SceneObject& Coin(const std::string& name, float z) {
        auto& coin = world.Scene().CreateObject(name);
        coin.SetTag("Item1");
        coin.GetTransform().SetLocalPosition({0, 0, z});
        coin.AddComponent<TriggerVolume>().SetSphere({}, 0.3f);
        return coin;
    }
    // Adds half a step before cutting to an int, as a float quotient just below a whole number
    // would lose a step.
    void Sail(float seconds) { world.Step(static_cast<int>(seconds / 0.02f + 0.5f), 0.02); }

    std::vector<std::string> received;  // outlives the world, whose end still runs hooks
    TestWorld world;
    PhysicsWorld& physics = world.Scene().AddSystem<PhysicsWorld>();
    // Runs after the world and the physics system are set up, because members are initialized in
    // this order; the relay below in turn needs the ship.
    SceneObject& ship = [this]() -> SceneObject& {
        auto& s = world.Scene().CreateObject("ship");
        s.AddComponent<TriggerVolume>().SetBox({}, {1, 1, 2});
        auto& body = s.AddComponent<engine::PhysicsBody>();
        body.SetUseGravity(false);
        body.SetVelocity({0, 0, 5});
        return s;
    }();
    ColliderController& relay = ship.AddComponent<ColliderController>();
};

TEST_F(Relay, IgnoresContactsUntilAnActionIsSetThenHandsOverEach) {
    Coin("early", 2);
    Coin("first", 6);
    Coin("second", 8);
    Sail(0.5f);  // reaches the early coin only
    // The ship has gone 2.5 units, past the coin at 2 and well short of the one at 6. The contact
    // did take place, so the missing entry for it comes from the missing action.
    EXPECT_EQ(physics.ContactCount(), 1u);

    relay.Setup([this](SceneObject& other) { received.push_back(other.Name() + "/" + other.Tag()); });
    // Another 7.5 units bring the ship to 10, past both remaining coins.
    Sail(1.5f);
    EXPECT_EQ(received, (std::vector<std::string>{"first/Item1", "second/Item1"}));
}

}  // namespace
