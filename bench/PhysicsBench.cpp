#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace {

// One fixed physics step over a course of `n` moving volumes: three lanes 1.2 apart, one
// object every 3 units of each lane (rocks and ships as boxes, bombs and items as spheres),
// each sailing along z at up to 10 units a second. Every 100 steps all turn back, so the
// course keeps its density however long the benchmark runs.
void BM_PhysicsStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::Scene scene;
    auto& physics = scene.AddSystem<engine::PhysicsWorld>();
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> along(0.0f, static_cast<float>(n)), speed(-10.0f, 10.0f),
        size(0.6f, 1.4f);
    std::vector<engine::PhysicsBody*> bodies;
    bodies.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto& o = scene.CreateObject("v");
        o.GetTransform().SetLocalPosition({static_cast<float>(i % 3 - 1) * 1.2f, 0.0f, along(rng)});
        auto& volume = o.AddComponent<engine::TriggerVolume>();
        if (i % 2)
            volume.SetBox({}, glm::vec3(size(rng)));
        else
            volume.SetSphere({}, size(rng) * 0.4f);
        auto& body = o.AddComponent<engine::PhysicsBody>();
        body.SetUseGravity(false);
        body.SetVelocity({0.0f, 0.0f, speed(rng)});
        bodies.push_back(&body);
    }
    // The first steps sort the course and grow the buffers; the measured ones do neither.
    for (int i = 0; i < 10; ++i) physics.FixedStep(engine::Time::FixedStep);

    std::size_t steps = 0, pairs = 0, contacts = 0;
    for (auto _ : state) {
        physics.FixedStep(engine::Time::FixedStep);
        pairs += physics.PairsTested();
        contacts += physics.ContactCount();
        if (++steps % 100 == 0)
            for (auto* body : bodies) body->SetVelocity(-body->Velocity());
    }
    state.counters["pairsTested"] =
        benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kAvgIterations);
    state.counters["contacts"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_PhysicsStep)->Arg(100)->Arg(1000)->Arg(10000);
