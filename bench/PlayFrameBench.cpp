// Frame time of the real play in the window, at the moments that matter: a quiet stretch of
// the first stage, a dense one (rocks, coins, bombs, enemies and their effects) and the first
// boss battle, each over
// 600 frames with a bot at the helm. The play is run ahead without drawing to reach the
// moment, then every frame is input, a scene step, drawing and the swap.
//
// Besides p50 and p99, the counters split a frame's cost (bench/WindowFrame.h says how).
// `scale` is the part of the resolution the world is drawn at, in per cent, or 0 for the
// automatic scale the window uses by default (`scale` then counts its average). The window
// opens as the game's does, at 540 × 960 or made full screen; run it under a screen of
// 1080 × 1920 for the larger one (make bench does). Pin it to two cores (`taskset -c 0,1`) to
// stand for a two-core machine.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/WindowFrame.h"
#include "content/screens/PlayScene.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/render/DynamicResolution.h"
#include "engine/render/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/time/Time.h"
#include "game/core/GameData.h"
#include "game/play/PlayBot.h"

namespace {

constexpr double Step = 1.0 / 60.0;

struct Moment {
    const char* name;
    float startDistance;  // along the course, where the play starts
    double seconds;       // of play before the measured frames
};
// Found by running the bot's play and counting what is in view: from about 95 seconds in, the
// first stage's course has its densest stretch (rocks, coins, enemy ships and their fire). From
// 230 units the first boss's battle is under way 13 seconds later, its fire and effects on screen.
constexpr Moment Moments[] = {{"quiet", 0.0f, 5.0}, {"dense", 0.0f, 95.0}, {"boss", 230.0f, 13.0}};

void BM_PlayWindowFrame(benchmark::State& state) {
    const Moment& moment = Moments[state.range(0)];
    const tovira::bench::WindowSize& windowSize = tovira::bench::WindowSizes[state.range(1)];
    const bool automatic = state.range(2) == 0;  // else the world's scale in per cent
    engine::Application::BindMainThread();
    engine::Preferences::UseMemory();
    const auto gl = tovira::bench::OpenGameWindow(state, windowSize.fullscreen);
    if (!gl) return;
    engine::SdlWindow& window = gl->Window();
    engine::GlRenderer& renderer = gl->Renderer();
    {
        engine::Time::Reset();
        tovira::GameData::Reset();
        const glm::ivec2 size = window.DrawableSize();
        engine::Scene scene;
        {
            const tovira::content::PlayScene::Handles play = tovira::content::PlayScene::Build(scene);
            if (moment.startDistance > 0.0f) tovira::content::PlayScene::StartAt(play, moment.startDistance);
            play.screen.Get()->AddComponent<tovira::PlayBot>();
        }
        auto frame = [&] {
            engine::Input::BeginFrame();
            window.PumpEvents();
            engine::Input::SetScreenSize(glm::vec2(size));
            scene.Step(Step);
        };
        for (double t = 0; t < moment.seconds; t += Step) frame();
        for (int i = 0; i < 5; ++i) {  // every mesh, texture, glyph and shader sent once
            frame();
            renderer.Render(scene, size);
            window.Swap();
        }
        engine::DynamicResolution scaler;
        renderer.SetWorldScale(automatic ? scaler.Scale() : static_cast<float>(state.range(2)) / 100.0f);
        double scaleSum = 0.0;
        tovira::bench::FrameMeter meter;
        for (auto _ : state) {
            const double ms = meter.Frame(
                frame, [&] { renderer.Render(scene, size); }, window);
            scaleSum += renderer.WorldScale();
            if (automatic) renderer.SetWorldScale(scaler.Frame(ms));
        }
        const auto n = static_cast<double>(state.iterations());
        meter.Report(state);
        state.counters["meshes"] = renderer.LastFrame().meshesDrawn;
        state.counters["scale"] = scaleSum / n;  // the world's, on average
        state.SetLabel(std::string(moment.name) + " " + std::to_string(size.x) + "x" +
                       std::to_string(size.y));
    }
    engine::Environment::Reset();
}
BENCHMARK(BM_PlayWindowFrame)
    ->ArgNames({"moment", "resolution", "scale"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {100, 50, 0}})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
