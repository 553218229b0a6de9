/*
 * Runs the rain and lightning effects in a small test world and watches what they do over time.
 * Rain is checked after one step, over five seconds and while hidden; lightning is checked first
 * as a plain brightness curve, then through four strikes, each begun by switching the object on
 * and ended by switching it off.
 */
#include "content/world/WeatherEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "game/presentation/LightningFlicker.h"
#include "game/presentation/RainFall.h"
#include "tests/support/TestWorld.h"

using tovira::LightningFlicker;
using tovira::RainFall;
using tovira::content::WeatherEffects;

TEST(WeatherEffects, RainFallsThroughItsBoxAndWrapsRoundWithoutLeavingIt) {
    tovira::testing::TestWorld world;
    engine::SceneObject& advance = world.Scene().CreateObject("Advance");
    engine::SceneObject& rain = WeatherEffects::Rain(advance, {0, 4, -6}, {21, 0, 0});
    rain.SetActive(true);
    auto* fall = rain.GetComponentInChildren<RainFall>();
    ASSERT_NE(fall, nullptr);
    const auto& drops = fall->GetTransform().Children();
    ASSERT_GE(drops.size(), 50u);
    std::vector<glm::vec3> start;
    for (auto* d : drops) start.push_back(d->LocalPosition());

    // One step is a sixtieth of a second, hence the velocity divided by 60 below. Start positions
    // must be saved before it.
    world.Step(1);
    // Falling at their speed, but for the few that wrapped round to the top.
    std::size_t falling = 0;
    for (std::size_t i = 0; i < drops.size(); ++i)
        if (std::abs(drops[i]->LocalPosition().y - (start[i].y + fall->velocity.y / 60.0f)) < 1e-3f)
            ++falling;
    // A drop that wrapped has jumped to the top and fails the match, so a tenth may miss: of 50
    // drops, 45 must match.
    EXPECT_GE(falling, drops.size() * 9 / 10);
    for (int second = 0; second < 5; ++second) {
        world.RunSeconds(1.0);
        for (auto* d : drops)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_LE(std::abs(d->LocalPosition()[axis]), fall->halfSize[axis] + 1e-3f);
    }
    // Hidden with the rain, the streaks hold still.
    rain.SetActive(false);
    const glm::vec3 held = drops[0]->LocalPosition();
    world.RunSeconds(0.5);
    EXPECT_EQ(drops[0]->LocalPosition(), held);
}

TEST(WeatherEffects, LightningFlashesTwiceThenDiesAwayAndStrikesSomewhereNewEachTime) {
    EXPECT_FLOAT_EQ(LightningFlicker::Brightness(0.0f), 1.0f);
    EXPECT_LT(LightningFlicker::Brightness(0.1f), 0.5f);  // the flicker between the flashes
    EXPECT_GT(LightningFlicker::Brightness(0.2f), 0.8f);
    EXPECT_LT(LightningFlicker::Brightness(1.2f), 0.01f);

    tovira::testing::TestWorld world;
    engine::SceneObject& camera = world.Scene().CreateObject("Camera");
    engine::SceneObject& thunder = WeatherEffects::Thunder(camera);
    auto* flicker = thunder.GetComponent<LightningFlicker>();
    ASSERT_NE(flicker, nullptr);
    ASSERT_TRUE(flicker->overlay && flicker->bolt);
    std::vector<float> places;
    for (int strike = 0; strike < 4; ++strike) {
        thunder.SetActive(true);
        // Read before any time has run, so switching the object on must itself set the overlay to
        // full strength.
        EXPECT_NEAR(flicker->overlay->color.a, flicker->overlayColor.a, 1e-5f);
        const float x = flicker->bolt->GetTransform().LocalPosition().x;
        EXPECT_LE(std::abs(x), flicker->boltRange);
        places.push_back(x);
        // Outlasts the curve, which is already below 0.01 at 1.2 seconds.
        world.RunSeconds(1.5);
        EXPECT_LT(flicker->overlay->color.a, 0.01f);
        // Without this the next switch-on would change nothing and start no new strike.
        thunder.SetActive(false);
    }
    EXPECT_NE(places[0], places[1]);
}
