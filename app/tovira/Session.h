#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/tovira/Options.h"
#include "engine/scene/Scene.h"
#include "game/play/PlayRecord.h"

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
    /// At the end of a run: what the title does when a play ends, so that the records the
    /// plays set reach the ranking.
    virtual void SaveRanking(double dt) { (void)dt; }
    /// The record of the run's last play: up to its first wreck, or so far when the run ends
    /// before one. Nothing when no play has started.
    virtual std::optional<PlayRecord> LastRecord() const { return std::nullopt; }
    /// The run ends: a play under way is over, and may be the best.
    virtual void EndRun() {}

    /// Builds what `options.scene` asks for into `scene`. A window run keeps playing and
    /// has no bot.
    static std::unique_ptr<Session> Make(engine::Scene& scene, const Options& options, bool window);

protected:
    /// Starts the scene's ranking service and runs frames of `dt` with the game clock stopped
    /// (so the play stays as it is) until it is done, for at most `maxSeconds` of wall time.
    static void SettleRanking(engine::Scene& scene, double dt, double maxSeconds = 10.0);
};

}  // namespace tovira::app
