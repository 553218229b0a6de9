#pragma once

#include <memory>

#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/render/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/time/Time.h"

namespace tovira::testing {

/// A headless world for behaviour tests: a fresh scene, clock, input and in-memory
/// preferences, stepped with a fixed frame time.
class TestWorld {
public:
    static constexpr double DefaultDt = 1.0 / 60.0;

    TestWorld() {
        engine::Time::Reset();
        engine::Input::Reset();
        engine::Application::Reset();
        engine::Application::BindMainThread();
        engine::Preferences::UseMemory();
        engine::Environment::Reset();
        engine::Input::SetScreenSize({540.0f, 960.0f});
        scene_ = std::make_unique<engine::Scene>();
    }
    ~TestWorld() {
        scene_.reset();
        engine::Time::Reset();
        // Work a test's services queued for the main thread dies with them: run by the next
        // test's scene, it would call into objects already freed.
        engine::Application::Reset();
    }

    engine::Scene& Scene() { return *scene_; }

    /// Runs `frames` frames of `dt` seconds each.
    void Step(int frames = 1, double dt = DefaultDt) {
        for (int i = 0; i < frames; ++i) {
            engine::Input::BeginFrame();
            if (beforeFrame_) beforeFrame_();
            scene_->Step(dt);
        }
    }
    /// Runs frames until `seconds` of real time have passed.
    void RunSeconds(double seconds, double dt = DefaultDt) { Step(static_cast<int>(seconds / dt + 0.5), dt); }
    /// Called at the start of every frame, after the input edges are cleared: feed input here.
    void BeforeEachFrame(std::function<void()> fn) { beforeFrame_ = std::move(fn); }

private:
    std::unique_ptr<engine::Scene> scene_;
    std::function<void()> beforeFrame_;
};

}  // namespace tovira::testing
