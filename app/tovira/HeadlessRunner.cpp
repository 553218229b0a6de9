/*
 * Plays the game on a fixed time step with no window, then writes its summary. In each frame the
 * scripted input is fed first, the scene steps, and the session looks at the result and may end
 * the run. A script that cannot be loaded returns 2 before a scene exists, one that fails midway
 * still gets its summary written and returns 2, and a summary that cannot be written returns 1.
 */
#include "app/tovira/HeadlessRunner.h"

#include "app/tovira/RunSummary.h"
#include "app/tovira/Session.h"

#include <cmath>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"

namespace tovira::app {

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
    // Frames win over seconds. Rounding matters because the division is inexact: 0.3 s at a step
    // of 0.1 s gives 2.9999999999999996, which truncation would turn into 2 frames instead of 3.
    long frameLimit = 0;
    if (options.frames)
        frameLimit = *options.frames;
    else if (options.seconds)
        frameLimit = std::lround(*options.seconds / dt);
    else
        frameLimit = std::lround(60.0 / dt);  // a minute when nothing is said

    engine::Time::Reset();
    engine::Scene scene;
    // The listener refers to the local scene, so it is removed on both ways out below, before the
    // scene is destroyed.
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

    const RunSummary run;
    long frames = 0;
    while (frames < frameLimit && !engine::Application::IsQuitRequested()) {
        engine::Input::BeginFrame();
        if (script) {
            // Feeds what is due by the end of the coming step, so an event inside the step is
            // there when the scene runs it.
            script->FeedUntil(engine::Time::RealTime() + dt);
            if (!script->Error().empty()) {
                std::cerr << "tovira: " << script->Error() << "\n";
                code = 2;
                break;
            }
        }
        scene.Step(dt);
        ++frames;
        session->AfterFrame();
        if (session->Finished()) break;
    }

    nlohmann::ordered_json summary = run.Json(frames, engine::Time::RealTime());
    // Held in a variable because items() refers to the object it came from, and a temporary would
    // be gone before the loop ran. A key the run summary already has is overwritten.
    const nlohmann::ordered_json play = session->Summary();
    for (const auto& [key, value] : play.items()) summary[key] = value;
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
