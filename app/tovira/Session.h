#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "app/tovira/Options.h"
#include "engine/scene/Scene.h"

namespace tovira::app {

/// What a run shows in its scene: the whole game from the start-up screen, plays straight
/// away (`--scene play`), or the renderer's test scene. Gathers the run's summary.
class Session {
public:
    virtual ~Session() = default;
    /// Call after every scene frame.
    virtual void AfterFrame() {}
    /// The run has reached its end (a headless bot's wreck without `--keep-playing`).
    virtual bool Finished() const { return false; }
    virtual nlohmann::ordered_json Summary() const { return nlohmann::ordered_json::object(); }

    /// Builds what `options.scene` asks for into `scene`. A window run keeps playing and
    /// has no bot.
    static std::unique_ptr<Session> Make(engine::Scene& scene, const Options& options, bool window);
};

}  // namespace tovira::app
