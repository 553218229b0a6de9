#pragma once

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/tovira/Session.h"
#include "content/screens/GameScene.h"
#include "content/screens/PlayScene.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "game/play/PlayerController.h"
#include "game/play/UiController.h"

namespace tovira::app {

/// The whole game from the start-up screen: builds the scene, and with a bot lets it play
/// through the title and the ship select; a headless bot run without `keepPlaying` ends at
/// the first wreck. Gathers the run's summary.
class GameSession final : public Session {
public:
    struct Settings {
        bool bot = false;
        bool botShop = false;
        bool keepPlaying = false;
        bool botDecline = false;
        bool botPause = false;
        /// Where the best play's record is kept; nothing keeps none.
        std::optional<std::filesystem::path> dataDir;
    };

    GameSession(engine::Scene& scene, Settings settings);

    /// Call after every scene frame.
    void AfterFrame() override;
    bool Finished() const override { return finished_; }

    /// score, coins, savedCoin, hiScore, stage, hp, distance, bosses, placed, destroyed,
    /// wreckedAt, plays, shipsOwned; of the current play, or of the last one between plays.
    nlohmann::ordered_json Summary() const override;
    void SaveRanking(double dt) override { SettleRanking(scene_, dt); }
    std::optional<PlayRecord> LastRecord() const override;
    void EndRun() override;

private:
    void OnWreck();
    content::PlayScene::Handles PlayHandles() const;

    engine::Scene& scene_;
    Settings settings_;
    content::GameScene::Handles handles_;
    engine::Ref<PlayerController> player_;
    std::optional<double> firstWreckAt_;
    bool finished_ = false;
    int plays_ = 0;
    int coinsOfEndedPlays_ = 0;
    bool playing_ = false;
    int lastScore_ = 0, lastStage_ = 0, lastBosses_ = 0, lastCoins_ = 0;
    float lastDistance_ = 0.0f;
    std::optional<PlayRecord> lastRecord_;
    bool recordTaken_ = false;
};

}  // namespace tovira::app
