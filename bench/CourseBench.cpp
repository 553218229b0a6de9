#include <benchmark/benchmark.h>

#include "content/screens/FieldContent.h"
#include "engine/app/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Scene.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/time/Time.h"
#include "game/core/GameData.h"
#include "game/core/Tags.h"
#include "game/presentation/SoundManager.h"

namespace {

// The shipped course on a scene with trigger physics, sailed at cruising speed with the
// clearing boundary behind the ship: the layout's share of a play's frames.
struct Sea {
    engine::Scene scene;
    engine::SceneObject* ship = nullptr;
    tovira::ItemGenerator* items = nullptr;
    engine::SceneObject* course = nullptr;

    Sea() {
        engine::Time::Reset();
        engine::Preferences::UseMemory();
        engine::Log::SetConsoleEnabled(false);
        scene.AddSystem<engine::PhysicsWorld>();
        scene.CreateObject("sound").AddComponent<tovira::SoundManager>();
        items = &scene.CreateObject("items").AddComponent<tovira::ItemGenerator>();
        course = &scene.CreateObject("course");
        ship = &scene.CreateObject("playerAdvance", &course->GetTransform());
        auto& boundary = scene.CreateObject(tovira::Boundaries::Clearing, &ship->GetTransform());
        boundary.SetTag(tovira::Tags::ClearingBoundary);
        boundary.GetTransform().SetLocalPosition({0, 0, -6});
        boundary.AddComponent<engine::TriggerVolume>().SetBox({}, {8, 4, 0.5f});
        auto& route = scene.CreateObject("route").AddComponent<tovira::RouteManager>();
        route.buildParent = course;
        route.player = ship;
        tovira::content::FieldContent::Install(route, *items);
    }
    ~Sea() { engine::Log::SetConsoleEnabled(true); }
};

}  // namespace

// One 60 Hz frame of sailing; a filling comes every 30 frames.
static void BM_CourseSailFrame(benchmark::State& state) {
    Sea sea;
    constexpr double dt = 1.0 / 60.0;
    for (auto _ : state) {
        sea.ship->GetTransform().Translate({0, 0, tovira::GameData::PlayerMaxSpeed * static_cast<float>(dt)});
        sea.scene.Step(dt);
    }
    state.counters["distance"] = sea.ship->GetTransform().LocalPosition().z;
}
BENCHMARK(BM_CourseSailFrame);

// A big enemy ship's drop of eight items from the shipped table, and their removal.
static void BM_ItemDropOfEight(benchmark::State& state) {
    Sea sea;
    tovira::GameData::SetPlayerHp(3);
    auto& wreck = sea.scene.CreateObject("wreck", &sea.course->GetTransform());
    for (auto _ : state) {
        sea.items->Generate(8, wreck.GetTransform(), &sea.course->GetTransform());
        state.PauseTiming();
        for (engine::Transform* child : sea.course->GetTransform().Children())
            if (&child->Owner() != sea.ship && &child->Owner() != &wreck) sea.scene.Destroy(child->Owner());
        sea.scene.Step(1.0 / 60.0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_ItemDropOfEight);
