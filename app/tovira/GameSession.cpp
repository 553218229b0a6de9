#include "app/tovira/GameSession.h"

#include "app/tovira/PlayRecordFiles.h"
#include "content/screens/PlayReplay.h"
#include "engine/app/Trace.h"
#include "engine/time/Time.h"
#include "game/core/GameConst.h"
#include "game/core/GameData.h"
#include "game/core/PlayStats.h"
#include "game/core/SaveData.h"
#include "game/core/WatchedPlay.h"
#include "game/field/WorldManager.h"
#include "game/play/TitleBot.h"
#include "game/play/VerifiedPlays.h"

namespace tovira::app {

GameSession::GameSession(engine::Scene& scene, Settings settings) : scene_(scene), settings_(settings) {
    handles_ = content::GameScene::Build(scene_);
    if (settings_.bot) {
        auto& bot = scene_.CreateObject("Bot").AddComponent<TitleBot>();
        bot.shop = settings_.botShop;
        bot.declineOffers = settings_.botDecline;
        bot.pauseOnce = settings_.botPause;
    }
}

content::PlayScene::Handles GameSession::PlayHandles() const {
    content::PlayScene::Handles play;
    play.player = player_;
    play.ui = engine::Ref<UiController>(scene_.FindFirst<UiController>());
    return play;
}

std::optional<PlayRecord> GameSession::LastRecord() const { return lastRecord_; }

void GameSession::EndRun() {
    if (recordTaken_ || !lastRecord_ || !player_.Get()) return;
    recordTaken_ = true;
    if (settings_.dataDir) OfferBestPlay(*settings_.dataDir, *lastRecord_);
    VerifiedPlays::PlayEnded(*lastRecord_);
}

void GameSession::OnWreck() {
    if (!firstWreckAt_) firstWreckAt_ = engine::Time::GameTime();
    // A record holds a play up to its first wreck: what a continue brings is not in it.
    if (!recordTaken_) {
        recordTaken_ = true;
        lastRecord_ = content::PlayReplay::RecordOf(PlayHandles());
        if (settings_.dataDir) OfferBestPlay(*settings_.dataDir, *lastRecord_);
        VerifiedPlays::PlayEnded(*lastRecord_);
    }
    if (!settings_.keepPlaying && settings_.bot) finished_ = true;
}

// A play ends when its screen goes (after the game over, or from the pause dialog), not at a
// wreck, which a continue may follow: what it showed is noted every frame while it lives.
void GameSession::AfterFrame() {
    VerifiedPlays::Pump();
    PlayerController* player = scene_.FindFirst<PlayerController>();
    if (player_.Get() == nullptr && playing_) {
        playing_ = false;
        coinsOfEndedPlays_ += lastCoins_;
        // A play left from the pause ends without a wreck: it goes up as it stood.
        if (!recordTaken_ && lastRecord_) {
            recordTaken_ = true;
            VerifiedPlays::PlayEnded(*lastRecord_);
        }
    }
    // A watched play is somebody's record: no play of this run, no record taken of it.
    if (WatchedPlay::watching) player = nullptr;
    if (player && player != player_.Get()) {
        player_ = player;
        playing_ = true;
        recordTaken_ = false;
        ++plays_;
        engine::Trace::Write("play", {{"play", plays_}});
        engine::Ref<PlayerController> ref(player);
        player->onWreckWait.AddListener([this, ref] {
            if (ref.Get() == player_.Get()) OnWreck();
        });
    }
    if (!player_.Get()) return;
    // Kept every frame until the first wreck, as a play left from the pause goes at once.
    if (!recordTaken_) lastRecord_ = content::PlayReplay::RecordOf(PlayHandles());
    if (UiController* ui = scene_.FindFirst<UiController>()) {
        lastScore_ = ui->Score();
        lastBosses_ = ui->Boss();
    }
    if (WorldManager* world = scene_.FindFirst<WorldManager>()) lastStage_ = world->StageId();
    if (player_->PlayerObject()) lastDistance_ = player_->PlayerObject()->GetTransform().LocalPosition().z;
    lastCoins_ = GameData::Coin();
}

nlohmann::ordered_json GameSession::Summary() const {
    nlohmann::ordered_json s;
    s["score"] = lastScore_;
    s["coins"] = coinsOfEndedPlays_ + (playing_ ? lastCoins_ : 0);
    s["savedCoin"] = SaveData::Coin();
    s["hiScore"] = SaveData::HiScore();
    s["stage"] = lastStage_;
    s["hp"] = GameData::PlayerHp();
    s["distance"] = lastDistance_;
    s["bosses"] = lastBosses_;
    s["placed"] = PlayStats::placed;
    s["destroyed"] = PlayStats::destroyed;
    // Null when there was no wreck, which tells it apart from a wreck at time 0.
    s["wreckedAt"] = firstWreckAt_ ? nlohmann::ordered_json(*firstWreckAt_) : nlohmann::ordered_json(nullptr);
    s["plays"] = plays_;
    int owned = 0;
    for (int id = 0; id < GameConst::UserShipMax; ++id) owned += SaveData::Ship(id) > 0 ? 1 : 0;
    s["shipsOwned"] = owned;
    return s;
}

}  // namespace tovira::app
