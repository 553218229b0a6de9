#include <benchmark/benchmark.h>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenSystem.h"

// One frame of the tween system with N endless ping-pong moves and N value tweens running,
// as many as a busy screen could hold.
static void BM_TweenFrame(benchmark::State& state) {
    engine::Time::Reset();
    engine::Scene scene;
    auto& tweens = engine::TweenSystem::Of(scene);
    const auto count = static_cast<int>(state.range(0));
    float sink = 0.0f;
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& object = scene.CreateObject("o");
        const engine::TweenSettings loop{.time = 1.0f + 0.01f * static_cast<float>(i),
                                         .ease = engine::Ease::Type::EaseInOutQuad,
                                         .loop = engine::TweenSettings::Loop::PingPong};
        tweens.MoveTo(object, {1, 2, 3}, engine::TweenSystem::Space::Local, loop);
        tweens.Value(
            object, 0.0f, 1.0f, [&sink](float v) { sink += v; }, loop);
    }
    for (auto _ : state) scene.Step(1.0 / 60.0);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_TweenFrame)->Arg(100)->Arg(1000);
