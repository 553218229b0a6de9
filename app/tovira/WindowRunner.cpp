#include "app/tovira/WindowRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/tovira/PlayRecordFiles.h"
#include "app/tovira/RunSummary.h"
#include "app/tovira/Session.h"
#include "content/display/ReplayBanner.h"
#include "content/display/SaveWarningBanner.h"
#include "content/kit/AppIcon.h"
#include "content/kit/ContentCache.h"
#include "content/screens/PlayScene.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/audio/Audio.h"
#include "engine/backend/sdl/GlFramebuffer.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/OpenGlWindow.h"
#include "engine/backend/sdl/Png.h"
#include "engine/backend/sdl/SdlAudioBackend.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/render/DynamicResolution.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Interpolated.h"
#include "engine/scene/Scene.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/core/SaveData.h"

namespace tovira::app {
namespace {

// A frame further behind than six ticks (a tenth of a second) drops the rest: after a stall
// the play goes on from where it stood instead of rushing.
constexpr int MaxTicksPerFrame = 6;
constexpr double FrameSeconds = engine::FrameLoop::Tick;
constexpr glm::ivec2 ScreenshotSize{540, 960};

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <class T>
bool Ready(const std::future<T>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

int Fail(const std::string& message) {
    std::cerr << "tovira: " << message << "\n";
    return 1;
}

// A window fitted to the screen, or where the last run left it, with the game's icon.
void ChoosePlacement(engine::OpenGlWindow::Settings& settings) {
    settings.fitAspect = 9.0f / 16.0f;
    settings.saved = SaveData::WindowPlacement();
    constexpr int IconSize = 64;
    settings.icon = content::PaintAppIcon(IconSize);
    settings.iconSize = IconSize;
}

// Opens the window (hidden for a screenshot) with its fonts and renderer.
std::unique_ptr<engine::OpenGlWindow> OpenWindow(const Options& options, std::string& error) {
    const bool screenshot = options.screenshot.has_value();
    engine::OpenGlWindow::Settings settings;
    settings.hidden = screenshot;
    settings.fullscreen = options.fullscreen && !screenshot;
    if (!screenshot) ChoosePlacement(settings);
    std::unique_ptr<engine::OpenGlWindow> gl = engine::OpenGlWindow::Open(settings, error);
    if (gl) engine::Log::Info("window: " + gl->Window().RendererName());
    return gl;
}

// The window's focus, background and typing reach the scene until DisconnectScene.
void ConnectScene(engine::Scene& scene, engine::SdlWindow& window, engine::EventSystem& events) {
    engine::Application::SetLifecycleListener([&scene](bool isFocus, bool value) {
        if (isFocus)
            scene.BroadcastFocus(value);
        else
            scene.BroadcastBackground(value);
    });
    window.onText = [&events](const std::string& text) { events.TextTyped(text); };
    window.onComposition = [&events](const std::string& text) { events.Composition(text); };
}

void DisconnectScene(engine::SdlWindow& window) {
    engine::Application::SetLifecycleListener(nullptr);
    window.onText = nullptr;
    window.onComposition = nullptr;
}

// What the options ask for; and the warning when preferences will not be kept.
std::unique_ptr<Session> BuildScene(engine::Scene& scene, const Options& options) {
    std::unique_ptr<Session> session = Session::Make(scene, options, /*window=*/true);
    if (options.replayRecord) content::ReplayBanner::Show(scene);
    // A replay keeps its saved data in memory on purpose: nothing of the player's is at stake.
    if (!options.startProblem && !options.replayRecord && !engine::Preferences::Store().IsPersistent())
        content::SaveWarningBanner::Show(scene, engine::Preferences::LastProblem());
    return session;
}

// The sound device, opened on a worker while the first frames show (a tenth of a second to
// find there is none), and for a run straight into a play its content (the music synthesised).
struct Preparation {
    std::future<std::unique_ptr<engine::SdlAudioBackend>> audio;
    std::future<void> content;
};

// Draws the frames at a fixed step off screen and writes the last one to the PNG.
int RunScreenshot(const Options& options, engine::SdlWindow& window, engine::GlRenderer& renderer,
                  engine::GlFramebuffer& offscreen, engine::Scene& scene, Session& session, RunSummary& run,
                  long& frames) {
    const long frameLimit = options.frames.value_or(60);
    renderer.SetWorldScale(options.renderScale.value_or(1.0f));
    // A script drives the run to the moment to show (a dialog opened, a ship slid to).
    std::optional<engine::InputScript> script;
    if (options.inputScript) {
        std::string error;
        script = engine::InputScript::Load(*options.inputScript, error);
        if (!script) {
            std::cerr << "tovira: " << error << "\n";
            return 2;
        }
        script->SetWidgetLocator([&scene](const std::string& name) {
            return engine::EventSystem::Of(scene).ScreenCentreOf(name);
        });
    }
    // A frame of the screenshot's clock is one tick: the picture shows the same moment on any
    // machine.
    class ScreenshotClock final : public engine::FrameLoop::Runner {
    public:
        ScreenshotClock(engine::SdlWindow& window, engine::GlRenderer& renderer, engine::Scene& scene,
                        Session& session, RunSummary& run, std::optional<engine::InputScript>& script)
            : window_(window),
              renderer_(renderer),
              scene_(scene),
              session_(session),
              run_(run),
              script_(script) {}

        double FrameSeconds() override { return engine::FrameLoop::Tick; }
        void Input() override {
            start_ = std::chrono::steady_clock::now();
            window_.PumpEvents();
            engine::Input::SetScreenSize(glm::vec2(ScreenshotSize));
        }
        bool BeforeTick(double tickEnd) override {
            if (!script_) return true;
            script_->FeedUntil(tickEnd);
            if (script_->Error().empty()) return true;
            std::cerr << "tovira: " << script_->Error() << "\n";
            failed = true;
            return false;
        }
        void AfterTick() override { session_.AfterFrame(); }
        bool Finished() const override { return session_.Finished(); }
        void Present(double) override {
            renderer_.Render(scene_, ScreenshotSize);
            // Each frame is drawn before the next is sent, as a swap would: otherwise the
            // driver keeps every frame's commands until the picture is read.
            glFinish();
            run_.FramePresented(MsSince(start_));
        }
        bool failed = false;

    private:
        engine::SdlWindow& window_;
        engine::GlRenderer& renderer_;
        engine::Scene& scene_;
        Session& session_;
        RunSummary& run_;
        std::optional<engine::InputScript>& script_;
        std::chrono::steady_clock::time_point start_;
    } clock(window, renderer, scene, session, run, script);
    engine::FrameLoop loop(scene, 1);
    offscreen.Bind();
    for (; frames < frameLimit && !engine::Application::IsQuitRequested(); ++frames) {
        const bool more = loop.Frame(clock);
        if (clock.failed) {
            engine::GlFramebuffer::BindWindow();
            return 2;
        }
        if (!more && session.Finished()) {
            // A replay run out: no tick past its end; the picture is its last frame, as the
            // window holds it.
            if (options.replayRecord) content::ReplayBanner::ShowEnded(scene);
            clock.Present(0.0);
            ++frames;
            break;
        }
    }
    engine::Png png{ScreenshotSize.x, ScreenshotSize.y, engine::GlFramebuffer::ReadPixels(ScreenshotSize)};
    engine::GlFramebuffer::BindWindow();
    std::string error;
    if (!png.Write(*options.screenshot, error)) return Fail(error);
    return 0;
}

// Without vsync the loop would spin as fast as it can; hold it near 60 a second.
void HoldFrameRate(const engine::SdlWindow& window, std::chrono::steady_clock::time_point frameStart) {
    if (window.HasVsync()) return;
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
    if (spent < FrameSeconds)
        std::this_thread::sleep_for(std::chrono::duration<double>(FrameSeconds - spent));
}

// Plays in the window on the steady clock until the game is asked to quit (or has shown the
// frames asked for, or run the game seconds asked for: a length in ticks, whatever the frames). The first
// frame shows at once. The start-up screen is built at once too (it makes its heavy content on a worker); a
// play waits for the sound device and its content, as sources made before the device would stay on the silent
// backend.
int RunInteractive(const Options& options, engine::SdlWindow& window, engine::GlRenderer& renderer,
                   engine::Scene& scene, engine::EventSystem& events, std::unique_ptr<Session>& session,
                   Preparation& preparation, RunSummary& run, long& frames) {
    const long frameLimit = options.frames.value_or(0);
    renderer.SetWorldScale(options.renderScale.value_or(1.0f));
    // Without vsync the frame's work says how the machine keeps up; with it, the swap's wait
    // would hide that, and the world stays at the scale asked for.
    const bool automaticScale = !options.renderScale && !window.HasVsync();
    engine::DynamicResolution scaler;
    const bool waitForSound = options.scene == SceneChoice::Play;
    // The steady clock: a frame runs the ticks the time since the last one asks for. A replay
    // has its own keys, taken before the play can see them: P or space holds it, 1, 2 and 4
    // set the speed, Escape leaves.
    class WindowClock final : public engine::FrameLoop::Runner {
    public:
        WindowClock(engine::SdlWindow& window, engine::Scene& scene, engine::EventSystem& events,
                    std::unique_ptr<Session>& session, bool replay, std::int64_t tickLimit)
            : window_(window),
              scene_(scene),
              events_(events),
              session_(session),
              replay_(replay),
              tickLimit_(tickLimit) {}

        double FrameSeconds() override {
            const auto now = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double>(now - last_).count();
            last_ = now;
            return held_ ? 0.0 : seconds * speed_;
        }
        void Input() override {
            window_.PumpEvents();
            window_.SetTextInput(events_.FocusedField() != nullptr);
            if (!replay_) return;
            using engine::Key;
            if (ended_) {
                if (engine::Input::BackPressed() || engine::Input::KeyPressed(Key::Return))
                    engine::Application::Quit();
                engine::Input::BeginFrame();
                return;
            }
            if (engine::Input::KeyPressed(Key::P) || engine::Input::KeyPressed(Key::Space)) held_ = !held_;
            for (const auto& [key, speed] : {std::pair{Key::Digit1, 1}, {Key::Digit2, 2}, {Key::Digit4, 4}})
                if (engine::Input::KeyPressed(key)) speed_ = speed;
            if (engine::Input::BackPressed()) engine::Application::Quit();
            engine::Input::BeginFrame();
        }
        void AfterTick() override {
            ++ticks_;
            if (session_) session_->AfterFrame();
            if (auto* drawn = scene_.GetSystem<engine::DrawInterpolation>()) drawn->AfterTick();
        }
        bool Finished() const override {
            return (session_ && session_->Finished()) || (tickLimit_ > 0 && ticks_ >= tickLimit_);
        }
        int Speed() const { return speed_; }
        /// The record has run out: the play holds on its last frame until the player leaves.
        void End() { ended_ = true; }

    private:
        engine::SdlWindow& window_;
        engine::Scene& scene_;
        engine::EventSystem& events_;
        std::unique_ptr<Session>& session_;
        bool replay_;
        std::int64_t tickLimit_;
        std::int64_t ticks_ = 0;
        bool held_ = false;
        bool ended_ = false;
        int speed_ = 1;
        std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    } clock(window, scene, events, session, options.replayRecord.has_value(),
            options.seconds ? std::llround(*options.seconds / engine::FrameLoop::Tick) : 0);
    engine::FrameLoop loop(scene, MaxTicksPerFrame);
    bool ended = false;
    while (!engine::Application::IsQuitRequested() && (frameLimit == 0 || frames < frameLimit)) {
        if (preparation.audio.valid() && Ready(preparation.audio))
            if (auto device = preparation.audio.get()) engine::Audio::UseBackend(std::move(device));
        if (!session && (!waitForSound || (!preparation.audio.valid() &&
                                           (!preparation.content.valid() || Ready(preparation.content)))))
            session = BuildScene(scene, options);
        const auto start = std::chrono::steady_clock::now();
        loop.SetMaxTicksPerFrame(MaxTicksPerFrame * clock.Speed());
        bool more = true;
        if (ended)
            clock.Input();  // no more ticks: the last frame stays
        else
            more = loop.Frame(clock);
        // The picture only: what moves is drawn where it is between its last two ticks.
        engine::DrawInterpolation* drawn = scene.GetSystem<engine::DrawInterpolation>();
        if (drawn) drawn->Apply(ended ? 1.0f : static_cast<float>(loop.Alpha()));
        renderer.Render(scene, window.DrawableSize());
        if (drawn) drawn->Restore();
        window.Swap();
        run.FramePresented(MsSince(start));
        if (automaticScale && session) renderer.SetWorldScale(scaler.Frame(MsSince(start)));
        ++frames;
        if (!more) {
            // A watched replay stays on its last frame for the player to leave, instead of
            // closing the moment its ticks run out.
            if (!options.replayRecord || !session || !session->Finished()) break;
            ended = true;
            clock.End();
            content::ReplayBanner::ShowEnded(scene);
        }
        HoldFrameRate(window, start);
    }
    return 0;
}

bool WriteSummary(const std::string& path, const RunSummary& run, long frames,
                  const engine::SdlWindow& window, const Session* session) {
    nlohmann::ordered_json summary = run.Json(frames, engine::Time::RealTime());
    summary["renderer"] = window.RendererName();
    if (session) {
        const nlohmann::ordered_json play = session->Summary();
        for (const auto& [key, value] : play.items()) summary[key] = value;
    }
    return RunSummary::Write(summary, path);
}

}  // namespace

int RunWindow(const Options& options) {
    const bool screenshot = options.screenshot.has_value();
    std::string error;
    const std::unique_ptr<engine::OpenGlWindow> gl = OpenWindow(options, error);
    if (!gl) return Fail(error);
    engine::SdlWindow& window = gl->Window();
    engine::GlRenderer& renderer = gl->Renderer();
    // The picture a screenshot is drawn into.
    engine::GlFramebuffer offscreen;
    if (screenshot && !offscreen.Create(ScreenshotSize))
        return Fail("the driver refused an off-screen picture for the screenshot");

    // Screenshots are silent; a run without a sound device plays on without sound.
    Preparation preparation;
    if (!screenshot) {
        content::ContentCache::AllowWorkers(true);
        preparation.audio = std::async(std::launch::async, [] { return engine::SdlAudioBackend::Open(); });
        if (options.scene == SceneChoice::Play)
            preparation.content = std::async(std::launch::async, [] { content::PlayScene::Prewarm(); });
    }

    engine::Time::Reset();
    int code = 0;
    {
        engine::Scene scene;
        engine::EventSystem& events = engine::EventSystem::Of(scene);
        ConnectScene(scene, window, events);
        if (screenshot) engine::Input::SetScreenSize(glm::vec2(ScreenshotSize));
        std::unique_ptr<Session> session;
        RunSummary run;
        long frames = 0;
        if (screenshot) {
            session = BuildScene(scene, options);
            code = RunScreenshot(options, window, renderer, offscreen, scene, *session, run, frames);
        } else {
            code =
                RunInteractive(options, window, renderer, scene, events, session, preparation, run, frames);
        }
        if (options.summaryJson && !WriteSummary(*options.summaryJson, run, frames, window, session.get()))
            code = 1;
        if (session) session->EndRun();
        if (options.record && session && !WriteRunRecord(*options.record, *session) && code == 0) code = 1;
        DisconnectScene(window);
    }
    if (!screenshot) SaveData::SetWindowPlacement(window.Placement());
    content::ContentCache::FinishWork();
    engine::Audio::UseBackend(nullptr);
    return code;
}

}  // namespace tovira::app
