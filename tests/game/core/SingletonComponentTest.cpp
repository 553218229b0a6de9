/*
 * Checks a component that allows one living instance: a second copy removes itself but leaves its
 * object in the scene, and once the instance is destroyed a new one can take its place.
 */
#include "game/core/SingletonComponent.h"

#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

using tovira::SingletonComponent;
using tovira::testing::TestWorld;

namespace {
struct Manager : SingletonComponent<Manager> {
    int created = 0;
    void OnCreate() override {
        SingletonComponent::OnCreate();
        // The base OnCreate may have removed this copy, so work after it has to ask IsAlive()
        // first.
        if (IsAlive()) ++created;
    }
};
}  // namespace

TEST(SingletonComponent, SecondCopyRemovesItselfAndLeavesItsObject) {
    TestWorld world;
    auto& first = world.Scene().CreateObject("first").AddComponent<Manager>();
    auto& secondObject = world.Scene().CreateObject("second");
    // Held by a Ref because the copy is already gone when AddComponent returns; the Ref then reads
    // as false.
    engine::Ref<Manager> second(secondObject.AddComponent<Manager>());
    EXPECT_FALSE(second);
    EXPECT_EQ(Manager::Instance(), &first);
    EXPECT_EQ(first.created, 1);
    world.Step();
    EXPECT_EQ(world.Scene().Find("second"), &secondObject);
}

TEST(SingletonComponent, DestroyedInstanceIsReplacedByTheNextOneFound) {
    TestWorld world;
    auto& a = world.Scene().CreateObject("screen-a");
    a.AddComponent<Manager>();
    engine::Destroy(a);
    world.Step();
    EXPECT_EQ(Manager::Instance(), nullptr);
    auto& b = world.Scene().CreateObject("screen-b").AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), &b);
}
