// Frame time of a busy play-like scene in the window at 540 × 960: 300 meshes, 50 sprites
// and 30 texts (three of which change every frame), over a sky, fog and a scrolling sea.
// Each frame is input, a scene step, drawing and the swap; p50 and p99 are reported.
// Run it with a display (tools/with-display); with software OpenGL, LP_NUM_THREADS=2 and
// `taskset -c 0,1` stand for a two-core machine.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include "content/debug/TestScene.h"
#include "engine/backend/sdl/OpenGlWindow.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using engine::MeshBuilder;
using engine::Rgb;

// Ships, rocks, barrels and cannons of the kind the game builds, a few hundred triangles each.
std::vector<std::shared_ptr<engine::Mesh>> Models() {
    // The order of this list matters: BuildBusyScene picks a model by index, so with six entries
    // object 8 gets index 2, the barrel.
    std::vector<std::shared_ptr<engine::Mesh>> models;
    models.push_back(MeshBuilder()
                         .Box({0.8f, 0.4f, 2.0f}, Rgb(150, 90, 50))
                         .Cone(0.4f, 0.6f, 8, Rgb(150, 90, 50), MeshBuilder::Place({0, 0, 1.3f}, {90, 0, 0}))
                         .Cylinder(0.05f, 1.4f, 6, Rgb(90, 60, 40), MeshBuilder::Place({0, 0.9f, 0}))
                         .Box({0.9f, 0.7f, 0.02f}, Rgb(240, 240, 230), MeshBuilder::Place({0, 1.0f, 0.1f}))
                         .Build("ship"));
    models.push_back(MeshBuilder().Sphere(0.6f, 7, 5, Rgb(130, 125, 120)).Build("rock"));
    // The two hoops are 0.01 wider than the barrel's body, or their sides would coincide with its
    // surface and not show.
    models.push_back(MeshBuilder()
                         .Cylinder(0.3f, 0.7f, 10, Rgb(160, 100, 50))
                         .Cylinder(0.31f, 0.06f, 10, Rgb(80, 80, 80), MeshBuilder::Place({0, 0.2f, 0}))
                         .Cylinder(0.31f, 0.06f, 10, Rgb(80, 80, 80), MeshBuilder::Place({0, -0.2f, 0}))
                         .Build("barrel"));
    models.push_back(
        MeshBuilder()
            .Cylinder(0.12f, 1.0f, 12, Rgb(50, 50, 55), MeshBuilder::Place({0, 0.3f, 0}, {70, 0, 0}))
            .Box({0.5f, 0.3f, 0.6f}, Rgb(110, 70, 40))
            .Build("cannon"));
    models.push_back(MeshBuilder().Box({0.6f, 0.5f, 0.4f}, Rgb(200, 170, 40)).Build("treasure"));
    models.push_back(MeshBuilder().SetSmooth(true).Sphere(0.25f, 12, 8, Rgb(230, 200, 40)).Build("coin"));
    return models;
}

// With `uniqueMeshes` false the 300 objects share the six meshes of Models(); with true each gets
// its own copy of the same geometry, so the two runs differ in how many mesh objects the renderer
// meets, not in shape or placing.
void BuildBusyScene(engine::Scene& scene, bool uniqueMeshes) {
    // Has to come first, as the labels below hang from the object named "Canvas" that it puts in
    // the scene.
    tovira::content::BuildTestScene(scene);  // camera, sun, sky, fog, sea, canvas
    const auto models = Models();
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (const auto& c : {Rgb(255, 255, 255), Rgb(255, 220, 200), Rgb(200, 220, 255), Rgb(220, 255, 220)})
        materials.push_back(engine::Material::Create("part", c));
    for (int i = 0; i < 300; ++i) {
        auto& o = scene.CreateObject("thing");
        // Three lanes at x = -1.2, 0 and 1.2, each object 0.4 further away than the last: object 4
        // stands at x = 0, z = 3.6, and the last at z = 121.6.
        o.GetTransform().SetLocalPosition({(i % 3 - 1) * 1.2f, 0.3f, 2.0f + static_cast<float>(i) * 0.4f});
        o.GetTransform().SetLocalEulerAngles({0.0f, static_cast<float>(i * 37 % 360), 0.0f});
        auto& r = o.AddComponent<engine::MeshRenderer>();
        const auto& model = models[static_cast<std::size_t>(i) % models.size()];
        r.mesh = uniqueMeshes ? std::make_shared<engine::Mesh>(*model) : model;
        // The material changes every seven objects while the model changes with each one. A run of
        // seven therefore covers all six models, and the first 28 objects already hold all 24
        // pairings of model and material.
        r.material = materials[static_cast<std::size_t>(i / 7) % materials.size()];
    }

    auto digits = std::make_shared<engine::Sprite>();
    digits->texture = tovira::content::MakeGlowTexture(64);
    digits->pixelsPerUnit = 128.0f;
    for (int i = 0; i < 50; ++i) {
        auto& o = scene.CreateObject("counter");
        o.GetTransform().SetLocalPosition({(i % 5 - 2) * 0.9f, 1.4f, 3.0f + static_cast<float>(i) * 1.1f});
        auto& s = o.AddComponent<engine::SpriteRenderer>();
        s.sprite = digits;
        // Every fourth sprite, 13 of the 50, is additive, so both kinds of blending are mixed
        // along the row.
        s.additive = i % 4 == 0;
        s.color = Rgb(255, 240, 200, 220);
    }

    engine::SceneObject* canvas = scene.Find("Canvas");
    for (int i = 0; i < 28; ++i) {  // and the test scene's two captions make 30
        auto& o = scene.CreateObject("label", &canvas->GetTransform());
        auto& rect = o.AddComponent<engine::RectTransform>();
        rect.sizeDelta = {480, 70};
        // Two columns of 14 rows, 120 apart: labels 0 and 1 are at y = 860, labels 26 and 27 at y
        // = -700.
        o.GetTransform().SetLocalPosition(
            {(i % 2 == 0 ? -270.0f : 270.0f), 860.0f - static_cast<float>(i / 2) * 120.0f, 0});
        auto& t = o.AddComponent<engine::Text>();
        // The text "0" also marks the first three labels: BM_WindowFrame finds its changing
        // counters by that exact string.
        t.text = i < 3 ? "0" : (i % 3 == 0 ? "スコア 12345" : "COINS 678");
        t.fontSize = 44 + (i % 4) * 8;
        t.outline = i % 2 == 0 ? 4.0f : 0.0f;
    }
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Processor time of every thread of this process so far, in milliseconds.
double ProcessCpuMs() {
    // User and system time are added over all threads, so the difference between two calls can
    // exceed the wall time between them.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void BM_WindowFrame(benchmark::State& state) {
    engine::OpenGlWindow::Settings settings;
    // With vsync on, the swap could wait for the display and hide the frame's own cost.
    settings.vsync = false;
    settings.resizable = false;
    std::string error;
    const std::unique_ptr<engine::OpenGlWindow> gl = engine::OpenGlWindow::Open(settings, error);
    if (!gl) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::SdlWindow& window = gl->Window();
    engine::GlRenderer& renderer = gl->Renderer();
    {
        // The scene lives in this inner block so that it is destroyed before Environment::Reset
        // and before `gl` closes the window.
        engine::Time::Reset();
        engine::Scene scene;
        const glm::ivec2 size = window.DrawableSize();
        engine::Input::SetScreenSize(glm::vec2(size));
        BuildBusyScene(scene, state.range(0) != 0);
        // Gathered before the measured loop, which overwrites the "0" they are recognised by. The
        // scene owns the texts.
        std::vector<engine::Text*> counters;
        for (engine::Text* t : scene.FindAll<engine::Text>())
            if (t->text == "0") counters.push_back(t);
        // Warm up: every mesh, texture and glyph sent once.
        for (int i = 0; i < 5; ++i) {
            scene.Step(1.0 / 60.0);
            renderer.Render(scene, size);
            window.Swap();
        }
        std::vector<double> ms;
        // Room for every sample up front, so that push_back does not reallocate between measured
        // frames.
        ms.reserve(static_cast<std::size_t>(state.max_iterations));
        long frame = 0;
        double phases[4] = {0, 0, 0, 0};  // input and step, submitting, rasterising, swap
        // Read after the warm-up, whose processor time would otherwise be spread over the measured
        // frames.
        const double cpuStart = ProcessCpuMs();
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            engine::Input::BeginFrame();
            window.PumpEvents();
            ++frame;
            // The factors 7, 8 and 9 give three different numbers that change every frame: 7, 8, 9
            // in the first, 4200, 4800, 5400 in the 600th. No text can be reused from the frame
            // before.
            for (std::size_t i = 0; i < counters.size(); ++i)
                counters[i]->text = std::to_string(frame * (i + 7));
            scene.Step(1.0 / 60.0);
            const auto stepped = std::chrono::steady_clock::now();
            renderer.Render(scene, size);
            const auto submitted = std::chrono::steady_clock::now();
            glFinish();  // the rasteriser's threads are done
            const auto drawn = std::chrono::steady_clock::now();
            window.Swap();
            // Waits for whatever the swap left queued, which would otherwise be charged to the
            // next frame.
            glFinish();
            const auto end = std::chrono::steady_clock::now();
            // Neighbouring phases share a time stamp, so the four add up to the whole frame from
            // `start` to `end`.
            phases[0] += Ms(start, stepped);
            phases[1] += Ms(stepped, submitted);
            phases[2] += Ms(submitted, drawn);
            phases[3] += Ms(drawn, end);
            ms.push_back(Ms(start, end));
        }
        const double cpuPerFrame = (ProcessCpuMs() - cpuStart) / static_cast<double>(ms.size());
        std::sort(ms.begin(), ms.end());
        // Needs `ms` sorted. With 600 samples, 0.50 reads index 300 and 0.99 index 594, leaving
        // five slower frames above it; the min keeps q = 1 on the last sample.
        auto at = [&ms](double q) {
            return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))];
        };
        const char* names[4] = {"step_ms", "submit_ms", "raster_ms", "swap_ms"};
        for (int k = 0; k < 4; ++k) state.counters[names[k]] = phases[k] / static_cast<double>(ms.size());
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["cpu_ms"] = cpuPerFrame;  // every thread's, the software rasteriser's too
        // Taken from the last frame alone, not averaged like the phases.
        state.counters["drawCalls"] = renderer.LastFrame().drawCalls;
        state.SetLabel(window.RendererName());
    }
    engine::Environment::Reset();
}
// The fixed 600 iterations give both runs equally many samples for their percentiles. Real time is
// reported because drawing may run on other threads, which the main thread's processor time would
// miss.
BENCHMARK(BM_WindowFrame)
    ->ArgName("uniqueMeshes")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
