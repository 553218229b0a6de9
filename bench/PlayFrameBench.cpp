// Frame time of the real play in the window, at the moments that matter: a quiet stretch of
// the first stage, a dense one (rocks, coins, bombs, enemies and their effects) and the first
// boss battle, each over
// 600 frames with a bot at the helm. The play is run ahead without drawing to reach the
// moment, then every frame is input, a scene step, drawing and the swap.
//
// Besides p50 and p99, the counters split a frame's cost: `step_ms` (input and the game's
// step), `submit_ms` (the renderer's own work gathering and sending its commands),
// `submit_wait_ms` (what the renderer waited for the driver meanwhile: a scaled world's blit
// waits for the world), `driver_ms` (the driver finishing the picture; with software OpenGL
// this is the rasteriser) and `swap_ms` (presenting it). `scale` is the part of the
// resolution the world is drawn at, in per cent, or 0 for the automatic scale the window uses
// by default (`scale` then counts its average). The window opens as the game's does, at
// 540 × 960 or made full screen; run it under a screen of 1080 × 1920 for the larger one
// (make bench does). Pin it to two cores (`taskset -c 0,1`) to stand for a two-core machine.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include "content/screens/PlayScene.h"
#include "engine/app/Application.h"
#include "engine/backend/sdl/OpenGlWindow.h"
#include "engine/input/Input.h"
#include "engine/render/DynamicResolution.h"
#include "engine/render/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/time/FrameTimes.h"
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

// Opened as the game opens its window: 540 × 960, and that window made full screen (the
// screen's size: 1080 × 1920 under make bench). A window opened at the full size straight
// away is a much slower path for the display server and the driver, and no player gets it.
struct Resolution {
    const char* name;
    bool fullscreen;
};
constexpr Resolution Resolutions[] = {{"window", false}, {"fullscreen", true}};

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Processor time of the calling thread: the part of a call spent working, not waiting.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Processor time of every thread of this process so far (the software rasteriser's too): on a
// machine shared with other work it varies much less than the wall clock.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void BM_PlayWindowFrame(benchmark::State& state) {
    const Moment& moment = Moments[state.range(0)];
    const Resolution& resolution = Resolutions[state.range(1)];
    const bool automatic = state.range(2) == 0;  // else the world's scale in per cent
    engine::Application::BindMainThread();
    engine::Preferences::UseMemory();
    engine::OpenGlWindow::Settings settings;
    settings.fullscreen = resolution.fullscreen;
    settings.vsync = false;
    std::string error;
    const std::unique_ptr<engine::OpenGlWindow> gl = engine::OpenGlWindow::Open(settings, error);
    if (!gl) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::SdlWindow& window = gl->Window();
    engine::GlRenderer& renderer = gl->Renderer();
    {
        // The display server sizes a full-screen window in its first events.
        for (int i = 0; i < 10; ++i) {
            window.PumpEvents();
            window.Swap();
        }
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
        engine::FrameTimes times;
        double phases[5] = {0, 0, 0, 0, 0};
        const double cpuStart = ProcessCpuMs();
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            frame();
            const auto stepped = std::chrono::steady_clock::now();
            const double submitCpu = ThreadCpuMs();
            renderer.Render(scene, size);
            const auto submitted = std::chrono::steady_clock::now();
            // A scaled world's blit waits inside Render for the world to be drawn: that wait
            // is the rasteriser's time, not the renderer's.
            const double submitWork = std::min(ThreadCpuMs() - submitCpu, Ms(stepped, submitted));
            glFinish();
            const auto drawn = std::chrono::steady_clock::now();
            window.Swap();
            glFinish();
            const auto end = std::chrono::steady_clock::now();
            phases[0] += Ms(start, stepped);
            phases[1] += submitWork;
            phases[2] += Ms(stepped, submitted) - submitWork;
            phases[3] += Ms(submitted, drawn);
            phases[4] += Ms(drawn, end);
            times.Add(Ms(start, end), 0.0);
            scaleSum += renderer.WorldScale();
            if (automatic) renderer.SetWorldScale(scaler.Frame(Ms(start, end)));
        }
        const auto n = static_cast<double>(times.Count());
        state.counters["cpu_ms"] = (ProcessCpuMs() - cpuStart) / n;
        const char* names[5] = {"step_ms", "submit_ms", "submit_wait_ms", "driver_ms", "swap_ms"};
        for (int k = 0; k < 5; ++k) state.counters[names[k]] = phases[k] / n;
        state.counters["p50_ms"] = times.Percentile(0.50);
        state.counters["p99_ms"] = times.Percentile(0.99);
        state.counters["max_ms"] = times.Max();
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
