// What starting a play costs: building the play screen into a scene, with what content makes
// (meshes, textures, sounds, music) already kept from an earlier play, and from nothing (the
// first play of a run). Also one frame of a running play.
#include <benchmark/benchmark.h>

#include "content/kit/ContentCache.h"
#include "content/screens/PlayScene.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/time/Time.h"
#include "game/core/GameData.h"

namespace {

void Prepare() {
    engine::Application::BindMainThread();
    engine::Preferences::UseMemory();
    engine::Time::Reset();
    tovira::GameData::Reset();
}

}  // namespace

static void BM_BuildPlayScene(benchmark::State& state) {
    Prepare();
    {
        engine::Scene warm;
        tovira::content::PlayScene::Build(warm);
    }
    for (auto _ : state) {
        engine::Scene scene;
        benchmark::DoNotOptimize(tovira::content::PlayScene::Build(scene).player.Get());
    }
}
BENCHMARK(BM_BuildPlayScene)->Unit(benchmark::kMillisecond);

static void BM_BuildFirstPlayScene(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        tovira::content::ContentCache::Clear();
        engine::Scene scene;
        benchmark::DoNotOptimize(tovira::content::PlayScene::Build(scene).player.Get());
    }
}
BENCHMARK(BM_BuildFirstPlayScene)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_PlayFrame(benchmark::State& state) {
    Prepare();
    engine::Scene scene;
    tovira::content::PlayScene::Build(scene);
    for (int i = 0; i < 300; ++i) scene.Step(1.0 / 60.0);  // past the first stage message, sailing
    for (auto _ : state) {
        engine::Input::BeginFrame();
        scene.Step(1.0 / 60.0);
    }
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);
