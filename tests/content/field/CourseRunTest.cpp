#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/screens/FieldContent.h"
#include "engine/app/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerVolume.h"
#include "game/core/GameData.h"
#include "game/field/WorldManager.h"
#include "game/play/UiController.h"
#include "game/presentation/SoundManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using tovira::GameData;
using tovira::testing::LogCapture;
using tovira::testing::TestWorld;

namespace {

struct Placed {
    std::string slot;
    float x;
    float z;
};

// The shipped course sailed by a ship that never steers or fires, with the clearing boundary
// six units behind it: what the course lays out, and that the boundary keeps the scene small.
class ShippedCourse : public ::testing::Test {
protected:
    void SetUp() override {
        GameData::Reset();
        world.Scene().AddSystem<engine::PhysicsWorld>();
        world.Scene().CreateObject("sound").AddComponent<tovira::SoundManager>();
        auto& ui = world.Scene().CreateObject("display").AddComponent<tovira::UiController>();
        auto& items = world.Scene().CreateObject("items").AddComponent<tovira::ItemGenerator>();
        world.Scene().CreateObject("world").AddComponent<tovira::WorldManager>();  // the bosses ask its stage
        course = &world.Scene().CreateObject("course");
        ship = &world.Scene().CreateObject("playerAdvance", &course->GetTransform());
        boundary = &world.Scene().CreateObject("EnemyOutside", &ship->GetTransform());
        boundary->SetTag("EnemyOutside");
        boundary->GetTransform().SetLocalPosition({0, 0, -6});
        boundary->AddComponent<engine::TriggerVolume>().SetBox({}, {8, 4, 0.5f});
        route = &world.Scene().CreateObject("route").AddComponent<tovira::RouteManager>();
        route->buildParent = course;
        route->player = ship;
        ASSERT_TRUE(tovira::content::FieldContent::Install(*route, items, &ui));
    }
    void TearDown() override { GameData::Reset(); }

    // Sails to `distance` at cruising speed, noting every object when it first appears.
    void SailTo(float distance) {
        constexpr double dt = 0.05;
        while (ship->GetTransform().LocalPosition().z < distance) {
            ship->GetTransform().Translate({0, 0, GameData::PlayerMaxSpeed * static_cast<float>(dt)});
            world.Step(1, dt);
            std::size_t live = 0;
            for (engine::Transform* child : course->GetTransform().Children()) {
                SceneObject& o = child->Owner();
                if (&o == ship || !o.IsAlive()) continue;
                ++live;
                if (seen.insert(o.Name()).second) {
                    const glm::vec3 p = child->LocalPosition();
                    placed.push_back({o.Name().substr(0, o.Name().find('-')), p.x, p.z});
                }
            }
            mostAlive = std::max(mostAlive, live);
        }
    }
    std::vector<Placed> Between(const std::string& slotPrefix, float from, float to) const {
        std::vector<Placed> out;
        for (const Placed& p : placed)
            if (p.slot.rfind(slotPrefix, 0) == 0 && p.z >= from && p.z < to) out.push_back(p);
        return out;
    }
    // Stretches where rocks in two different lanes stand within `depth` of each other, so
    // that the ship has to pick its lane.
    static int Squeezes(const std::vector<Placed>& rocks, float depth) {
        int n = 0;
        for (std::size_t i = 0; i < rocks.size(); ++i)
            for (std::size_t j = i + 1; j < rocks.size(); ++j)
                n += std::abs(rocks[i].z - rocks[j].z) < depth && std::abs(rocks[i].x - rocks[j].x) > 0.9f;
        return n;
    }

    TestWorld world;
    SceneObject* course = nullptr;
    SceneObject* ship = nullptr;
    SceneObject* boundary = nullptr;
    tovira::RouteManager* route = nullptr;
    LogCapture log{{engine::LogType::Error, engine::LogType::Warning}, LogCapture::Console::AsIs};
    std::set<std::string> seen;
    std::vector<Placed> placed;
    std::size_t mostAlive = 0;
};

TEST_F(ShippedCourse, StartsEasyAndAsksForLaneChangesLater) {
    SailTo(1540.0f);  // the course is laid out 40 ahead: 1,500 units of it are known
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_LT(mostAlive, 160u) << "the clearing boundary removes what the ship has passed";

    // The first minute at cruising speed: 120 units.
    const auto early = Between("ROCK", 0, 120);
    const auto late = Between("ROCK", 1300, 1500);
    const int earlySqueezes = Squeezes(early, 3.0f);
    const int lateSqueezes = Squeezes(late, 3.0f);
    std::printf(
        "rocks per 100 units: %.1f in the first 120, %.1f in 1300-1500; squeezes %d and %d; "
        "treasure %zu, barrels %zu, cannon crates %zu; at most %zu objects alive\n",
        early.size() * 100.0 / 120.0, late.size() * 100.0 / 200.0, earlySqueezes, lateSqueezes,
        Between("TREASURE", 0, 1500).size(), Between("BARREL", 0, 1500).size(),
        Between("CANNON", 0, 1500).size(), mostAlive);
    EXPECT_GE(early.size(), 3u) << "something to shoot at from the start";
    EXPECT_EQ(earlySqueezes, 0) << "the first minute never makes the ship choose between two rocks";
    EXPECT_GE(late.size() * 120.0 / 200.0, 2.0 * early.size()) << "twice as many rocks later on";
    EXPECT_GE(lateSqueezes, 10);
    EXPECT_GE(Between("TREASURE", 0, 120).size(), 1u) << "coins to collect in the first minute";
    // A barrel swallows the ship's bombs: what follows it down the middle lane has to be dodged,
    // so a ship that never steers is wrecked early.
    const auto earlyBarrels = Between("BARREL", 0, 60);
    EXPECT_TRUE(std::any_of(earlyBarrels.begin(), earlyBarrels.end(), [](const Placed& p) {
        return p.x == 0.0f;
    })) << "the first half minute has a barrel in the middle lane";
    EXPECT_GE(Between("CANNON", 0, 1500).size(), 2u);
    // One before each of the four bosses in this stretch, and a few more.
    EXPECT_LE(Between("CANNON", 0, 1500).size(), 10u) << "crates of super bombs stay rare";
}

}  // namespace
