#include "app/tovira/GameSession.h"

#include "engine/app/Trace.h"
#include "engine/time/Time.h"
#include "game/core/GameConst.h"
#include "game/core/GameData.h"
#include "game/core/PlayStats.h"
#include "game/core/SaveData.h"
#include "game/field/WorldManager.h"
#include "game/play/TitleBot.h"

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

void GameSession::OnWreck() {
    if (!firstWreckAt_) firstWreckAt_ = engine::Time::GameTime();
    if (!settings_.keepPlaying && settings_.bot) finished_ = true;
}

// A play ends when its screen goes (after the game over, or from the pause dialog), not at a
// wreck, which a continue may follow: what it showed is noted every frame while it lives.
void GameSession::AfterFrame() {
    PlayerController* player = scene_.FindFirst<PlayerController>();
    if (player_.Get() == nullptr && playing_) {
        playing_ = false;
        coinsOfEndedPlays_ += lastCoins_;
    }
    if (player && player != player_.Get()) {
        player_ = player;
        playing_ = true;
        ++plays_;
        engine::Trace::Write("play", {{"play", plays_}});
        engine::Ref<PlayerController> ref(player);
        player->onWreckWait.AddListener([this, ref] {
            if (ref.Get() == player_.Get()) OnWreck();
        });
    }
    if (!player_.Get()) return;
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
    s["wreckedAt"] = firstWreckAt_ ? nlohmann::ordered_json(*firstWreckAt_) : nlohmann::ordered_json(nullptr);
    s["plays"] = plays_;
    int owned = 0;
    for (int id = 0; id < GameConst::UserShipMax; ++id) owned += SaveData::Ship(id) > 0 ? 1 : 0;
    s["shipsOwned"] = owned;
    return s;
}

}  // namespace tovira::app
