// Frame time of the game's own screens in the window, from the start-up screen on as a
// player sees them: the title at rest, the ship select sliding from ship to ship (an arrow
// tapped every half second), and the title with its ship's information dialog open; each over
// 600 frames. The game is run ahead without drawing to reach the moment. The counters are
// those of BM_PlayWindowFrame.
#include <optional>
#include <set>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/WindowFrame.h"
#include "content/screens/GameScene.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/render/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameData.h"
#include "game/screens/DialogBase.h"
#include "game/screens/ShipSelect.h"
#include "game/screens/TitleScreen.h"

namespace {

constexpr double Step = 1.0 / 60.0;
// The start-up screen's minimum and the fade to the title are over well before this.
constexpr double TitleAfterSeconds = 8.0;
constexpr double TapEverySeconds = 0.5;

enum class Moment { Title, ShipSelect, Dialog };
constexpr const char* MomentNames[] = {"title", "ship select", "dialog"};

// A player's finger: a tap asked for presses the widget's centre in the next frame and lets
// go in the one after.
class Hand {
public:
    void Tap(const char* widget) { asked_ = widget; }
    /// In a frame's input, after `Input::BeginFrame`.
    void Feed(engine::Scene& scene) {
        if (held_) {
            engine::Input::FeedPointerUp(*held_);
            held_.reset();
        } else if (asked_) {
            held_ = engine::EventSystem::Of(scene).ScreenCentreOf(asked_);
            if (held_) engine::Input::FeedPointerDown(*held_);
            asked_ = nullptr;
        }
    }

private:
    const char* asked_ = nullptr;
    std::optional<glm::vec2> held_;
};

void BM_ScreenWindowFrame(benchmark::State& state) {
    const auto moment = static_cast<Moment>(state.range(0));
    const tovira::bench::WindowSize& windowSize = tovira::bench::WindowSizes[state.range(1)];
    engine::Application::BindMainThread();
    engine::Preferences::UseMemory();
    const auto gl = tovira::bench::OpenGameWindow(state, windowSize.fullscreen);
    if (!gl) return;
    {
        engine::Time::Reset();
        tovira::GameData::Reset();
        const glm::ivec2 size = gl->Window().DrawableSize();
        engine::Scene scene;
        tovira::content::GameScene::Build(scene);
        Hand hand;
        auto frame = [&] {
            engine::Input::BeginFrame();
            gl->Window().PumpEvents();
            engine::Input::SetScreenSize(glm::vec2(size));
            hand.Feed(scene);
            scene.Step(Step);
        };
        for (double t = 0; t < TitleAfterSeconds; t += Step) frame();
        if (!scene.FindFirst<tovira::TitleScreen>()) {
            state.SkipWithError("the title did not show");
            return;
        }
        if (moment == Moment::Dialog) {
            hand.Tap("InfoButton");
            for (double t = 0; t < 1.0; t += Step) frame();
            if (!tovira::DialogBase::Topmost()) {
                state.SkipWithError("the ship's information did not open");
                return;
            }
        }
        for (int i = 0; i < 5; ++i) {  // every mesh, texture, glyph and shader sent once
            frame();
            gl->Renderer().Render(scene, size);
            gl->Window().Swap();
        }
        tovira::bench::FrameMeter meter;
        double untilTap = 0.0;
        bool right = true;
        std::set<int> shipsShown;
        int layerFrames = 0, layerRedraws = 0;
        for (auto _ : state) {
            if (moment == Moment::ShipSelect && (untilTap -= Step) <= 0.0) {
                // Out to the next ship and back: the first one not owned is the farthest.
                hand.Tap(right ? "ArrowRight" : "ArrowLeft");
                right = !right;
                untilTap = TapEverySeconds;
            }
            meter.Frame(
                frame, [&] { gl->Renderer().Render(scene, size); }, gl->Window());
            layerFrames += gl->Renderer().LastFrame().layerQuads > 0 ? 1 : 0;
            layerRedraws += gl->Renderer().LastFrame().layerRedrawn ? 1 : 0;
            if (const auto* select = scene.FindFirst<tovira::ShipSelect>())
                shipsShown.insert(select->ShipIndex());
        }
        if (moment == Moment::ShipSelect && shipsShown.size() < 2)
            state.SkipWithError("the arrows did not move the ship select");
        meter.Report(state);
        // How much of the moment the interface's layer covered, and how often it was drawn again.
        state.counters["layer_frames"] = layerFrames;
        state.counters["layer_redraws"] = layerRedraws;
        state.SetLabel(std::string(MomentNames[state.range(0)]) + " " + std::to_string(size.x) + "x" +
                       std::to_string(size.y));
    }
    engine::Environment::Reset();
}
BENCHMARK(BM_ScreenWindowFrame)
    ->ArgNames({"moment", "resolution"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
