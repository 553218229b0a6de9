/*
 * Checks when MeshBlink switches a mesh renderer on and off, counted in world steps. A step is
 * 1/60 s, so a wait of 0.5 s is 30 steps, and each pair of checks looks one step before a switch
 * and right after it.
 */
#include "game/presentation/MeshBlink.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using tovira::MeshBlink;
using tovira::testing::TestWorld;

TEST(MeshBlink, TheFirstSwitchShowsTheMeshAndTheSecondHidesIt) {
    TestWorld world;
    auto& object = world.Scene().CreateObject("buoy");
    auto& mesh = object.AddComponent<engine::MeshRenderer>();
    auto& blink = object.AddComponent<MeshBlink>();
    blink.meshRenderer = mesh;
    blink.wait = 0.5f;
    // One step short of the wait, so the flag still has its starting value.
    world.Step(29);
    EXPECT_FALSE(blink.onoff);
    world.Step(1);  // 0.5 s
    EXPECT_TRUE(blink.onoff);
    EXPECT_TRUE(mesh.Enabled());
    world.Step(29);
    EXPECT_TRUE(mesh.Enabled());
    world.Step(1);  // 1 s
    EXPECT_FALSE(mesh.Enabled());
    world.RunSeconds(0.5);
    EXPECT_TRUE(mesh.Enabled());
    world.RunSeconds(0.5);
    EXPECT_FALSE(mesh.Enabled());
}

TEST(MeshBlink, StopsWithTheClock) {
    TestWorld world;
    auto& object = world.Scene().CreateObject("buoy");
    auto& mesh = object.AddComponent<engine::MeshRenderer>();
    auto& blink = object.AddComponent<MeshBlink>();
    blink.meshRenderer = mesh;
    blink.wait = 0.5f;
    // One second is two waits: the mesh has been shown, then hidden, when the time scale drops to
    // zero.
    world.RunSeconds(1);
    engine::Time::SetTimeScale(0.0f);
    world.RunSeconds(3);
    EXPECT_FALSE(mesh.Enabled());
}
