#include "app/tovira/WindowRunner.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <iostream>
#include <memory>
#include <thread>

#include "app/tovira/PlaySession.h"
#include "app/tovira/RunSummary.h"
#include "content/debug/TestScene.h"
#include "content/display/SaveWarningBanner.h"
#include "content/screens/PlayScene.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/audio/Audio.h"
#include "engine/backend/sdl/FontLibrary.h"
#include "engine/backend/sdl/FreeTypeFontMetrics.h"
#include "engine/backend/sdl/GlFramebuffer.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/Png.h"
#include "engine/backend/sdl/SdlAudioBackend.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/input/Input.h"
#include "engine/render/DynamicResolution.h"
#include "engine/scene/Scene.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FontMetrics.h"

namespace tovira::app {
namespace {

constexpr double MaxFrameSeconds = 0.1;
constexpr glm::ivec2 ScreenshotSize{540, 960};

template <class T>
bool Ready(const std::future<T>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int RunWindow(const Options& options) {
    const bool screenshot = options.screenshot.has_value();
    engine::SdlWindow window;
    engine::SdlWindow::Settings settings;
    settings.hidden = screenshot;
    settings.fullscreen = options.fullscreen && !screenshot;
    std::string error;
    if (!window.Open(settings, error)) {
        std::cerr << "tovira: " << error << "\n";
        return 1;
    }
    engine::Log::Info("window: " + window.RendererName());

    engine::FontLibrary fonts;
    if (!fonts.Open(error)) {
        std::cerr << "tovira: " << error << "\n";
        return 1;
    }
    engine::FontMetrics::Use(std::make_shared<engine::FreeTypeFontMetrics>(fonts));
    engine::GlRenderer renderer(fonts);
    if (!renderer.Init(error)) {
        std::cerr << "tovira: the renderer could not start: " << error << "\n";
        engine::FontMetrics::Use(nullptr);
        return 1;
    }
    engine::GlFramebuffer offscreen;
    if (screenshot && !offscreen.Create(ScreenshotSize)) {
        std::cerr << "tovira: the driver refused an off-screen picture for the screenshot\n";
        engine::FontMetrics::Use(nullptr);
        return 1;
    }

    // Screenshots are silent; a run without a sound device plays on without sound. The device
    // (a tenth of a second when there is none) and the play's content (its music synthesised)
    // are made on workers while the first frames show.
    std::future<std::unique_ptr<engine::SdlAudioBackend>> audio;
    std::future<void> content;
    if (!screenshot) {
        audio = std::async(std::launch::async, [] { return engine::SdlAudioBackend::Open(); });
        if (options.scene != "test")
            content = std::async(std::launch::async, [] { content::PlayScene::Prewarm(); });
    }

    engine::Time::Reset();
    int code = 0;
    {
        engine::Scene scene;
        engine::Application::SetLifecycleListener([&scene](bool isFocus, bool value) {
            if (isFocus)
                scene.BroadcastFocus(value);
            else
                scene.BroadcastBackground(value);
        });
        engine::EventSystem& events = engine::EventSystem::Of(scene);
        window.onText = [&events](const std::string& text) { events.TextTyped(text); };
        window.onComposition = [&events](const std::string& text) { events.Composition(text); };
        if (screenshot) engine::Input::SetScreenSize(glm::vec2(ScreenshotSize));
        std::optional<PlaySession> session;
        bool built = false;
        auto build = [&] {
            built = true;
            if (options.scene == "test") {
                content::BuildTestScene(scene);
            } else {
                session.emplace(scene, PlaySession::Settings{options.bot, /*keepPlaying=*/true});
            }
            if (!engine::Preferences::Store().IsPersistent())
                content::SaveWarningBanner::Show(scene, engine::Preferences::LastProblem());
        };
        if (screenshot) build();
        renderer.SetWorldScale(options.renderScale.value_or(1.0f));

        RunSummary run;
        long frames = 0;
        if (screenshot) {
            const long frameLimit = options.frames.value_or(60);
            offscreen.Bind();
            for (; frames < frameLimit && !engine::Application::IsQuitRequested(); ++frames) {
                const auto start = std::chrono::steady_clock::now();
                engine::Input::BeginFrame();
                window.PumpEvents();
                engine::Input::SetScreenSize(glm::vec2(ScreenshotSize));
                scene.Step(1.0 / 60.0);
                if (session) session->AfterFrame();
                renderer.Render(scene, ScreenshotSize);
                // Each frame is drawn before the next is sent, as a swap would: otherwise the
                // driver keeps every frame's commands until the picture is read.
                glFinish();
                run.FramePresented(MsSince(start));
            }
            engine::Png png{ScreenshotSize.x, ScreenshotSize.y,
                            engine::GlFramebuffer::ReadPixels(ScreenshotSize)};
            engine::GlFramebuffer::BindWindow();
            if (!png.Write(*options.screenshot, error)) {
                std::cerr << "tovira: " << error << "\n";
                code = 1;
            }
        } else {
            auto last = std::chrono::steady_clock::now();
            const long frameLimit = options.frames.value_or(0);
            // Without vsync the frame's work says how the machine keeps up; with it, the swap's
            // wait would hide that, and the world stays at the scale asked for.
            const bool automaticScale = !options.renderScale && !window.HasVsync();
            engine::DynamicResolution scaler;
            while (!engine::Application::IsQuitRequested() && (frameLimit == 0 || frames < frameLimit)) {
                if (audio.valid() && Ready(audio))
                    if (auto device = audio.get()) engine::Audio::UseBackend(std::move(device));
                // Sources made before the device would stay on the silent backend; wait for both.
                if (!built && !audio.valid() && (!content.valid() || Ready(content))) build();
                engine::Input::BeginFrame();
                window.PumpEvents();
                window.SetTextInput(events.FocusedField() != nullptr);
                const auto now = std::chrono::steady_clock::now();
                const double dt =
                    std::min(std::chrono::duration<double>(now - last).count(), MaxFrameSeconds);
                last = now;
                scene.Step(dt);
                if (session) session->AfterFrame();
                renderer.Render(scene, window.DrawableSize());
                window.Swap();
                run.FramePresented(MsSince(now));
                if (automaticScale && built) renderer.SetWorldScale(scaler.Frame(MsSince(now)));
                ++frames;
                // Without vsync the loop would spin as fast as it can; hold it near 60 a second.
                if (!window.HasVsync()) {
                    const double spent =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - now).count();
                    if (spent < 1.0 / 60.0)
                        std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / 60.0 - spent));
                }
            }
        }
        if (options.summaryJson) {
            nlohmann::ordered_json summary = run.Json(frames, engine::Time::RealTime());
            summary["renderer"] = window.RendererName();
            if (session) {
                const nlohmann::ordered_json play = session->Summary();
                for (const auto& [key, value] : play.items()) summary[key] = value;
            }
            if (!RunSummary::Write(summary, *options.summaryJson)) code = 1;
        }
        engine::Application::SetLifecycleListener(nullptr);
        window.onText = nullptr;
        window.onComposition = nullptr;
    }
    engine::Audio::UseBackend(nullptr);
    engine::FontMetrics::Use(nullptr);
    return code;
}

}  // namespace tovira::app
