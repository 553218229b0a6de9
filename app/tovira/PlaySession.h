#pragma once

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/tovira/Session.h"
#include "content/screens/PlayScene.h"
#include "engine/scene/Scene.h"

namespace tovira::app {

/// One run of plays in a scene, until the screen flow exists: builds a play, and when the
/// ship has been wrecked and waits, either ends the run (headless) or starts a new play after
/// a pause (the window, or a headless run told to keep playing). Gathers the run's summary.
class PlaySession final : public Session {
public:
    struct Settings {
        bool bot = false;
        bool keepPlaying = false;
        /// Game seconds between the wreck's wait and the next play.
        double restartDelay = 2.0;
        /// Every play starts as if this many units had been travelled.
        std::optional<float> startDistance;
        /// The one play is this record, played again; the run ends with it.
        std::optional<PlayRecord> replay;
        /// Where the best play's record is kept; nothing keeps none.
        std::optional<std::filesystem::path> dataDir;
    };

    PlaySession(engine::Scene& scene, Settings settings);
    ~PlaySession() override;

    /// Call after every scene frame.
    void AfterFrame() override;
    /// A wreck has ended the run (only when not keeping on playing).
    bool Finished() const override { return finished_; }

    void SaveRanking(double dt) override { SettleRanking(scene_, dt); }

    std::optional<PlayRecord> LastRecord() const override;
    void EndRun() override { TakeRecord(); }

    /// score, coins, savedCoin, hiScore, stage (the highest reached), hp, distance, bosses,
    /// placed, destroyed, enemiesSunk, bossesMet, wreckedAt, plays.
    nlohmann::ordered_json Summary() const override;

private:
    void StartPlay();
    void EndPlay();
    void TakeRecord();
    float Distance() const;

    engine::Scene& scene_;
    Settings settings_;
    content::PlayScene::Handles play_;
    int wreckListener_ = 0;
    std::optional<double> waitingSince_;
    std::optional<double> firstWreckAt_;
    bool finished_ = false;
    bool startNext_ = false;
    int plays_ = 0;
    int coinsOfEndedPlays_ = 0;
    // What the last ended play showed, for a summary written between plays.
    int lastScore_ = 0, lastStage_ = 0, lastBosses_ = 0;
    // The highest stage of the ended plays.
    int highestStage_ = 0;
    float lastDistance_ = 0.0f;
    std::optional<PlayRecord> lastRecord_;
    bool recordTaken_ = false;
};

}  // namespace tovira::app
