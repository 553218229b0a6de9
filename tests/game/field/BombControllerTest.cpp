/*
 * Checks what makes a fired bomb vanish and how its push turns into speed. BombTemplate builds a
 * bomb with a known mass and no gravity, Fire() gives it a push and the name of its boundary, and
 * the world is then stepped so that movement and trigger contacts take place. The parameterized
 * cases pair bombs with objects in their way, while the last test looks at the push alone.
 */
#include "game/field/BombController.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Template.h"
#include "tests/support/TestWorld.h"

using engine::PhysicsBody;
using engine::PhysicsWorld;
using engine::Ref;
using engine::SceneObject;
using engine::TriggerVolume;
using tovira::BombController;
using tovira::testing::TestWorld;

namespace {

constexpr float Mass = 2.0f;

engine::Template BombTemplate(const std::string& tag) {
    // The tag is captured by value, since the build function can run after this call has returned.
    return engine::Template("Bomb", [tag](SceneObject& root) {
        root.SetTag(tag);
        root.AddComponent<TriggerVolume>().SetSphere({}, 0.2f);
        auto& body = root.AddComponent<PhysicsBody>();
        body.SetMass(Mass);
        body.SetUseGravity(false);
        root.AddComponent<BombController>();
    });
}

class BombTest : public ::testing::Test {
protected:
    TestWorld world;
    // Taken from the world, so it has to be declared after it.
    PhysicsWorld& physics = world.Scene().AddSystem<PhysicsWorld>();
};

// One bomb and one object in its way. colliderName is the boundary given to Fire(). The cases tell
// boundaries apart by otherName and items by otherTag.
struct Meeting {
    const char* bombTag;
    float zpower;
    const char* colliderName;
    const char* otherName;
    const char* otherTag;
    bool vanishes;
};
// GoogleTest finds this overload by the parameter's type and uses it to describe a failing case.
void PrintTo(const Meeting& m, std::ostream* os) {
    *os << m.bombTag << " fired to \"" << m.colliderName << "\" meets \"" << m.otherName << "\" tagged "
        << m.otherTag;
}

class BombMeets : public BombTest, public ::testing::WithParamInterface<Meeting> {};

// The bomb is fired from the origin at an object 5 units ahead; after a second it is either
// gone or well past the object.
TEST_P(BombMeets, VanishesOnlyAtItsOwnBoundaryOrABlockingItem) {
    const Meeting& m = GetParam();
    // The object goes on the side the push points to, as enemy bombs are fired with a negative
    // one.
    const float ahead = m.zpower > 0 ? 5.0f : -5.0f;
    auto& other = world.Scene().CreateObject(m.otherName);
    other.SetTag(m.otherTag);
    other.GetTransform().SetLocalPosition({0, 0, ahead});
    other.AddComponent<TriggerVolume>().SetBox({}, {3, 1, 1});
    auto& bomb = world.Scene().CreateCopy(BombTemplate(m.bombTag));
    // Taken before firing: a plain reference would dangle once the bomb is gone, while the Ref
    // then reads as false.
    Ref<SceneObject> bombRef(bomb);

    bomb.GetComponent<BombController>()->Fire(m.zpower, m.colliderName);
    world.Step(50, 0.02);  // 1 s at 10 units a second

    EXPECT_TRUE(world.Scene().Find(m.otherName)) << "the bomb never removes what it touches";
    if (m.vanishes) {
        EXPECT_FALSE(bombRef);
    } else {
        ASSERT_TRUE(bombRef);
        // A bomb that gets through is about 10 units out after the second, well over the 5 + 1
        // asked for here.
        EXPECT_GT(std::abs(bombRef->GetTransform().Position().z), std::abs(ahead) + 1.0f);
    }
}

// The push lasts for one step of 0.02 s, so 10 × 2 / 0.02 = 1000 gives 1000 × 0.02 / 2 = 10.
constexpr float Speed = 10.0f * Mass / 0.02f;  // the push that gives 10 units a second

// Each side's bomb meets both boundaries and ends at its own. Item4 stops bombs of either side,
// while Item1 to Item3 let the player's through. The last case also shows that names are compared
// with their case: EnemyOutside is not enemyOutside.
INSTANTIATE_TEST_SUITE_P(
    Field, BombMeets,
    ::testing::Values(Meeting{"PlayerBomb", Speed, "playerOutside", "playerOutside", "Untagged", true},
                      Meeting{"PlayerBomb", Speed, "playerOutside", "enemyOutside", "Untagged", false},
                      Meeting{"EnemyBomb", -Speed, "enemyOutside", "playerOutside", "Untagged", false},
                      Meeting{"EnemyBomb", -Speed, "enemyOutside", "enemyOutside", "Untagged", true},
                      Meeting{"BossBomb", -Speed, "enemyOutside", "enemyOutside", "Untagged", true},
                      Meeting{"PlayerBomb", Speed, "playerOutside", "Item", "Item4", true},
                      Meeting{"EnemyBomb", -Speed, "enemyOutside", "Item", "Item4", true},
                      Meeting{"PlayerBomb", Speed, "playerOutside", "Item", "Item1", false},
                      Meeting{"PlayerBomb", Speed, "playerOutside", "Item", "Item2", false},
                      Meeting{"PlayerBomb", Speed, "playerOutside", "Item", "Item3", false},
                      // Targets break bombs themselves; the clearing boundary is not a bomb's boundary.
                      Meeting{"PlayerBomb", Speed, "playerOutside", "Rock", "Rock", false},
                      Meeting{"EnemyBomb", -Speed, "enemyOutside", "EnemyOutside", "EnemyOutside", false}));

TEST_F(BombTest, FireStoresTheBoundaryAndPushesOnceAlongWorldZ) {
    // A course parent turned about y: the push still follows the world's z axis.
    auto& course = world.Scene().CreateObject("course");
    // The parent's own z axis now lies along the world's x axis, so a push in local space would
    // show up in v.x.
    course.GetTransform().SetLocalEulerAngles({0, 90, 0});
    auto& bomb = world.Scene().CreateCopy(BombTemplate("PlayerBomb"), &course.GetTransform());
    auto& controller = *bomb.GetComponent<BombController>();
    controller.Fire(100.0f, "playerOutside");
    EXPECT_EQ(controller.ColliderName(), "playerOutside");
    const glm::vec3 v = bomb.GetComponent<PhysicsBody>()->Velocity();
    // 100 × 0.02 / 2 = 1 unit a second, already there before the world has stepped.
    EXPECT_FLOAT_EQ(v.z, 100.0f * 0.02f / Mass);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    world.Step(50, 0.02);
    // One second at that speed is 1 unit; a push repeated in later steps would have carried the
    // bomb further.
    EXPECT_NEAR(bomb.GetTransform().Position().z, 1.0f, 1e-4f);
    EXPECT_NEAR(bomb.GetTransform().Position().x, 0.0f, 1e-4f);
}

}  // namespace
