#include "app/tovira/HeadlessRunner.h"

#include "app/tovira/PlayRecordFiles.h"
#include "app/tovira/RunSummary.h"
#include "app/tovira/Session.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/audio/Synth.h"
#include "engine/input/InputScript.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"

namespace tovira::app {
namespace {

// The clock moves `dt` a frame, so every machine runs the same ticks; a frame longer than a
// tick runs them all.
class HeadlessClock final : public engine::FrameLoop::Runner {
public:
    HeadlessClock(double dt, std::optional<engine::InputScript>& script, Session& session, int& code)
        : dt_(dt), script_(script), session_(session), code_(code) {}

    double FrameSeconds() override { return dt_; }
    bool BeforeTick(double tickEnd) override {
        if (!script_) return true;
        script_->FeedUntil(tickEnd);
        if (script_->Error().empty()) return true;
        std::cerr << "tovira: " << script_->Error() << "\n";
        code_ = 2;
        return false;
    }
    void AfterTick() override { session_.AfterFrame(); }
    bool Finished() const override { return session_.Finished(); }

private:
    double dt_;
    std::optional<engine::InputScript>& script_;
    Session& session_;
    int& code_;
};

}  // namespace

int RunHeadless(const Options& options) {
    std::optional<engine::InputScript> script;
    if (options.inputScript) {
        std::string error;
        script = engine::InputScript::Load(*options.inputScript, error);
        if (!script) {
            std::cerr << "tovira: " << error << "\n";
            return 2;
        }
    }
    const double dt = options.dt;
    long frameLimit = 0;
    if (options.frames)
        frameLimit = *options.frames;
    else if (options.seconds)
        frameLimit = std::lround(*options.seconds / dt);
    else if (options.replayRecord)  // the whole record, and the frame that ends it
        frameLimit =
            static_cast<long>(std::ceil(options.replayRecord->ticks * engine::FrameLoop::Tick / dt)) + 1;
    else
        frameLimit = std::lround(60.0 / dt);  // a minute when nothing is said

    // No sound device listens: sounds are made silent, of their true lengths, which is all the
    // null backend's voices go by.
    struct Unheard {
        bool was = engine::Synth::Audible();
        Unheard() { engine::Synth::SetAudible(false); }
        ~Unheard() { engine::Synth::SetAudible(was); }
    } unheard;
    engine::Time::Reset();
    engine::Scene scene;
    engine::Application::SetLifecycleListener([&scene](bool isFocus, bool value) {
        if (isFocus)
            scene.BroadcastFocus(value);
        else
            scene.BroadcastBackground(value);
    });

    std::unique_ptr<Session> session = Session::Make(scene, options, /*window=*/false);
    if (script)
        script->SetWidgetLocator([&scene](const std::string& name) {
            return engine::EventSystem::Of(scene).ScreenCentreOf(name);
        });
    int code = 0;

    HeadlessClock runner(dt, script, *session, code);
    engine::FrameLoop loop(scene, engine::FrameLoop::Unlimited);

    const RunSummary run;
    long frames = 0;
    const auto started = std::chrono::steady_clock::now();
    while (frames < frameLimit && !engine::Application::IsQuitRequested()) {
        const bool more = loop.Frame(runner);
        if (code != 0) break;
        ++frames;
        if (!more) break;
        // The same ticks as ever, only no sooner than the wall clock reaches them.
        if (options.realTime)
            std::this_thread::sleep_until(started +
                                          std::chrono::duration<double>(static_cast<double>(frames) * dt));
    }

    nlohmann::ordered_json summary = run.Json(frames, engine::Time::RealTime());
    const nlohmann::ordered_json play = session->Summary();
    for (const auto& [key, value] : play.items()) summary[key] = value;
    // Before the ranking's frames, which are no part of the play.
    session->EndRun();
    if (options.record && !WriteRunRecord(*options.record, *session) && code == 0) code = 1;
    // The run ends as a play returns to the title: the records go to the ranking.
    session->SaveRanking(dt);
    if (options.summaryJson && !RunSummary::Write(summary, *options.summaryJson)) {
        engine::Application::SetLifecycleListener(nullptr);
        return 1;
    }
    engine::Application::SetLifecycleListener(nullptr);
    return code;
}

}  // namespace tovira::app
