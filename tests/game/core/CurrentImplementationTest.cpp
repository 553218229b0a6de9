/*
 * Checks how an interface gives access to the component that registered last. Make() adds a
 * component to a test world and registers it, and the tests then read Counter::Current() after
 * registration, destruction and replacement.
 */
#include "game/core/CurrentImplementation.h"

#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

using tovira::CurrentImplementation;
using tovira::testing::TestWorld;

namespace {

struct Counter : CurrentImplementation<Counter> {
    virtual int Id() const = 0;

protected:
    // Protected and not virtual, so nothing outside can delete a component through the interface
    // pointer.
    ~Counter() = default;
};

// The interface is the second base, so its address differs from the component's.
struct CounterComponent : engine::Component, Counter {
    int id = 0;
    int Id() const override { return id; }
    void Register() { BecomeCurrent(*this); }
};

CounterComponent& Make(TestWorld& world, int id) {
    auto& c = world.Scene().CreateObject("counter").AddComponent<CounterComponent>();
    c.id = id;
    c.Register();
    return c;
}

}  // namespace

TEST(CurrentImplementation, ReachesTheRegisteredComponentThroughTheInterface) {
    TestWorld world;
    EXPECT_EQ(Counter::Current(), nullptr);
    CounterComponent& c = Make(world, 7);
    ASSERT_EQ(Counter::Current(), static_cast<Counter*>(&c));
    EXPECT_EQ(Counter::Current()->Id(), 7);
}

TEST(CurrentImplementation, ReadsNullOnceItsComponentIsDestroyed) {
    TestWorld world;
    CounterComponent& c = Make(world, 1);
    engine::Destroy(c);
    // Null is expected straight after Destroy, before a frame has run, and again after one.
    EXPECT_EQ(Counter::Current(), nullptr);
    world.Step();
    EXPECT_EQ(Counter::Current(), nullptr);
}

TEST(CurrentImplementation, TheLatestRegistrationWinsAndOutlivesTheEarlierOne) {
    TestWorld world;
    CounterComponent& first = Make(world, 1);
    Make(world, 2);
    // The replaced component goes away with its object; its end must not clear the registration of
    // the second.
    engine::Destroy(first.Owner());
    world.Step();
    ASSERT_NE(Counter::Current(), nullptr);
    EXPECT_EQ(Counter::Current()->Id(), 2);
}
